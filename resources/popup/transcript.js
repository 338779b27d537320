// The page's own script. It runs in a world of its own: the content placed into the page runs no
// script at all, so nothing it holds can reach these functions or the application's bridge.
'use strict';

var autoScroll = true;
// Where the page was at its last scroll: only a move up from there is the reader leaving the end.
var lastScrollY = 0;
var bridge = null;
var handlerNames = [];
var waitingMessages = [];

new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.bridge;
    handlerNames = bridge.handlerNames;
    waitingMessages.forEach(function (message) { post(message[0], message[1]); });
    waitingMessages = [];
});

// A message to the application; one it does not listen to is never sent.
function post(name, body) {
    if (bridge === null) {
        waitingMessages.push([name, body]);
    } else if (handlerNames.indexOf(name) >= 0) {
        bridge.receive(name, body);
    }
}

// The reader within 4 px of the end.
function isAtEnd() {
    return window.innerHeight + window.scrollY >= document.body.scrollHeight - 4;
}

function scrollToEnd() {
    window.scrollTo(0, document.body.scrollHeight);
    lastScrollY = window.scrollY;
}

// A scroll event comes a frame after the move it reports, when the window may already be smaller
// than the one the page moved to the end of: the page is then short of the end without the reader
// having moved, and the resize that follows moves it back. Only the reader moves the page up.
window.addEventListener('scroll', function () {
    if (isAtEnd()) {
        autoScroll = true;
    } else if (window.scrollY < lastScrollY) {
        autoScroll = false;
    }
    lastScrollY = window.scrollY;
});

// The page that follows the end keeps following it when its window or content changes size
// without a content update: the window taken into the application's and sized there, the
// popup growing, a picture or a font that came in late, reasoning folded away.
window.addEventListener('resize', function () {
    if (autoScroll) {
        scrollToEnd();
    }
});
var sizeWatch = new ResizeObserver(function () {
    if (autoScroll) {
        scrollToEnd();
    }
});
// This script runs before the page has any element.
document.addEventListener('DOMContentLoaded', function () { sizeWatch.observe(document.documentElement); });

// The transcript's own "Paste to App" buttons, each with the turn it pastes. They are taken from
// the content before any markup of an answer, a suggestion or a selection is put in, so nothing
// such markup holds can become one, wherever it ends up in the page.
var pasteButtons = new Map();

// Markup parsed on its own, into nodes outside the page.
function parsedFragment(markup) {
    var template = document.createElement('template');
    template.innerHTML = markup;
    return template.content;
}

// A frame, an object or an embed makes a document of its own, at the better part of a megabyte
// each, and the page's policy keeps none out that holds its own markup (srcdoc, about:blank): none
// is shown. An object shows its fallback instead, as it does when it loads nothing, so the page
// has the words the readable text has.
function withoutDocumentsOfTheirOwn(fragment) {
    fragment.querySelectorAll('iframe, frame, frameset, embed, portal, fencedframe').forEach(function (element) {
        element.remove();
    });
    fragment.querySelectorAll('object').forEach(function (object) {
        object.replaceWith.apply(object, Array.from(object.childNodes));
    });
}

// Markup that came with the content, without its style sheets (they would reach past its box and
// restyle the whole page) and without the classes, ids and inline styles that would dress it as
// the transcript's own labels, boxes and buttons. Links found in its text stay links.
function sandboxedFragment(markup) {
    var fragment = parsedFragment(markup);
    fragment.querySelectorAll('style').forEach(function (sheet) { sheet.remove(); });
    withoutDocumentsOfTheirOwn(fragment);
    fragment.querySelectorAll('[class], [id], [style]').forEach(function (element) {
        element.removeAttribute('class');
        element.removeAttribute('id');
        element.removeAttribute('style');
    });
    fragment.querySelectorAll('a[data-url]').forEach(function (link) { link.className = 'custom-link'; });
    return fragment;
}

// A button of a paste box that is a child of the content itself, never inside a block.
function isPasteBoxButton(button, content) {
    var box = button.parentElement;
    return box !== null && box.parentNode === content &&
        button.closest('.content-wrapper, .agent-paste-suggestion-content') === null;
}

// The nodes of each block of the content, in order.
var blockNodes = [];

// One block's nodes, its markup parsed and its paste boxes' buttons noted.
function blockFragment(html) {
    var content = parsedFragment(html);
    withoutDocumentsOfTheirOwn(content);
    content.querySelectorAll('button[data-turn-index]').forEach(function (button) {
        if (isPasteBoxButton(button, content)) {
            pasteButtons.set(button, Number(button.getAttribute('data-turn-index')));
        }
    });
    // Each piece of markup is parsed apart from the rest, so its closing tags end nothing of the
    // transcript around it. The list is taken first: markup put in is never parsed again.
    content.querySelectorAll('.sandboxed-markup[data-markup]').forEach(function (holder) {
        holder.replaceChildren(sandboxedFragment(holder.getAttribute('data-markup')));
        holder.removeAttribute('data-markup');
    });
    return content;
}

// Shows the content with its first `update.keep` blocks as they are: the blocks after them are
// replaced by `update.blocks`.
function updateContent(update) {
    var follow = autoScroll;
    var content = document.getElementById('content');
    blockNodes.splice(update.keep).forEach(function (nodes) {
        nodes.forEach(function (node) { node.remove(); });
    });
    pasteButtons.forEach(function (turn, button) {
        if (!button.isConnected) {
            pasteButtons.delete(button);
        }
    });
    update.blocks.forEach(function (html) {
        var fragment = blockFragment(html);
        blockNodes.push(Array.from(fragment.childNodes));
        content.append(fragment);
    });
    if (follow) {
        scrollToEnd();
    }
}

function setContent(html) {
    updateContent({ keep: 0, blocks: [html] });
}

function elementOf(node) {
    return node instanceof Element ? node : (node && node.parentElement);
}

// Links never navigate the page: every address goes to the application, which opens only web
// and mail addresses in the user's browser.
document.addEventListener('click', function (event) {
    var target = elementOf(event.target);
    if (target === null) {
        return;
    }
    var link = target.closest('a');
    if (link !== null) {
        event.preventDefault();
        if (link.classList.contains('custom-link') && link.hasAttribute('data-url')) {
            post('linkClickHandler', { url: link.getAttribute('data-url') });
        } else if (link.hasAttribute('href')) {
            post('linkClickHandler', { url: link.href });
        }
        return;
    }
    var button = target.closest('button');
    if (button !== null && pasteButtons.has(button)) {
        event.preventDefault();
        post('agentPasteHandler', { turnIndex: pasteButtons.get(button) });
    }
}, true);

// Return and Space on a focused link or "Paste to App" button do what a click does (a browser
// would scroll the page on Space, and take a link's Return to the address it names).
document.addEventListener('keydown', function (event) {
    if ((event.key !== 'Enter' && event.key !== ' ') || event.altKey || event.ctrlKey || event.metaKey ||
        event.shiftKey) {
        return;
    }
    var target = elementOf(event.target);
    var control = target === null ? null : target.closest('a, button');
    if (control === null) {
        return;
    }
    event.preventDefault();
    control.click();
}, true);

document.addEventListener('submit', function (event) { event.preventDefault(); }, true);

document.addEventListener('selectionchange', function () {
    var selection = window.getSelection();
    post('selectionHandler', selection === null ? '' : selection.toString());
});
