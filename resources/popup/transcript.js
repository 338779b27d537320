// The page's own script. It runs in a world of its own: the content placed into the page runs no
// script at all, so nothing it holds can reach these functions or the application's bridge.
'use strict';

var autoScroll = true;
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

window.addEventListener('scroll', function () {
    autoScroll = window.innerHeight + window.scrollY >= document.body.scrollHeight - 4;
});

function setContent(html) {
    var follow = autoScroll;
    document.getElementById('content').innerHTML = html;
    if (follow) {
        window.scrollTo(0, document.body.scrollHeight);
    }
}

// A "Paste to App" button of the transcript's own paste box: the box is a child of the page's
// content, never part of an answer, a suggestion or a selection.
function isPasteBoxButton(button) {
    var box = button.parentElement;
    return box !== null && box.parentElement === document.getElementById('content') &&
        button.closest('.content-wrapper, .agent-paste-suggestion-content') === null;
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
    var button = target.closest('button[data-turn-index]');
    if (button !== null) {
        event.preventDefault();
        if (isPasteBoxButton(button)) {
            post('agentPasteHandler', { turnIndex: Number(button.getAttribute('data-turn-index')) });
        }
    }
}, true);

document.addEventListener('submit', function (event) { event.preventDefault(); }, true);

document.addEventListener('selectionchange', function () {
    var selection = window.getSelection();
    post('selectionHandler', selection === null ? '' : selection.toString());
});
