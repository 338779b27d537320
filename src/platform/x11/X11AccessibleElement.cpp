/*
 * Answers for one AT-SPI node in the attribute and role names of AccessibleElement. attribute()
 * looks the name up in a table of member functions, and the reader it finds returns either a value
 * or an AccessibleError with the reason. Readers that call libatspi directly ask
 * AtspiTree::mayAsk() first and fail with its message when it refuses. Text passes through
 * readText(), which turns password fields away before their text interface is fetched. A paragraph
 * inside a text document is answered with the text of the whole document, put together from its
 * paragraphs.
 */
#include "X11AccessibleElement.h"

#include <QHash>

using AtspiTree::Node;

namespace {

// Enough to reach the tab strip of any browser window.
constexpr int kTabSearchBudget = 500;

AccessibleError failure(const QString& message)
{
    return AccessibleError{message};
}

// Takes ownership of a string libatspi allocated. Null gives an empty QString and g_free accepts
// null, so the result of a failed call can be passed straight in.
QString takeString(gchar* text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

} // namespace

X11AccessibleElement::X11AccessibleElement(Node node)
    : m_node(std::move(node))
{
}

// A null node gives a null pointer, not an element around nothing, so callers can test the result.
AccessibleElementPtr X11AccessibleElement::wrap(const Node& node)
{
    return node ? std::make_shared<X11AccessibleElement>(node) : nullptr;
}

// An object path is unique only within one application's bus connection, so the connection's name
// goes in front: ":1.42" and "/a/7" give ":1.42:/a/7". Both are read from the local object,
// without a request.
QString X11AccessibleElement::identity() const
{
    const AtspiObject* object = ATSPI_OBJECT(m_node.get());
    const QString bus = object->app ? QString::fromUtf8(object->app->bus_name) : QString();
    return bus + QLatin1Char(':') + QString::fromUtf8(object->path);
}

QString X11AccessibleElement::roleName(const Node& node, QString* error)
{
    switch (AtspiTree::role(node, error)) {
    case ATSPI_ROLE_PASSWORD_TEXT:
        return AccessibleRole::secureTextField;
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
        // Not every toolkit marks its one-line fields; every multi-line one says so.
        return AtspiTree::hasState(node, ATSPI_STATE_MULTI_LINE) ? AccessibleRole::textArea : AccessibleRole::textField;
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_TERMINAL:
        return AccessibleRole::textArea;
    case ATSPI_ROLE_PARAGRAPH:
        // Telling the two apart needs the parent's role, which only paragraphs have to pay for.
        return documentOf(node) ? AccessibleRole::textArea : QStringLiteral("AXGroup");
    case ATSPI_ROLE_COMBO_BOX:
        return AccessibleRole::comboBox;
    case ATSPI_ROLE_DOCUMENT_WEB:
        return AccessibleRole::webArea;
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
        return AccessibleRole::window;
    case ATSPI_ROLE_APPLICATION:
        return AccessibleRole::application;
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return QStringLiteral("AXTabGroup");
    case ATSPI_ROLE_PAGE_TAB:
        return QStringLiteral("AXRadioButton");
    case ATSPI_ROLE_PUSH_BUTTON:
        return QStringLiteral("AXButton");
    case ATSPI_ROLE_CHECK_BOX:
        return QStringLiteral("AXCheckBox");
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
        return QStringLiteral("AXStaticText");
    case ATSPI_ROLE_LINK:
        return QStringLiteral("AXLink");
    // The empty name is the sign of failure: role() turns it into an error with the message left
    // in `error`.
    case ATSPI_ROLE_INVALID:
        return QString();
    default:
        return QStringLiteral("AXGroup");
    }
}

// Shorter than what attribute() answers: value, url, tabs and others can be read by name although
// they are not listed here.
QStringList X11AccessibleElement::attributeNames()
{
    return {AccessibleAttribute::role, AccessibleAttribute::title, AccessibleAttribute::description,
            AccessibleAttribute::parent, AccessibleAttribute::children};
}

AccessibleValue X11AccessibleElement::attribute(const QString& name)
{
    using Reader = AccessibleValue (X11AccessibleElement::*)();
    static const QHash<QString, Reader> readers = {
        {AccessibleAttribute::role, &X11AccessibleElement::role},
        {AccessibleAttribute::title, &X11AccessibleElement::title},
        {AccessibleAttribute::description, &X11AccessibleElement::description},
        {AccessibleAttribute::value, &X11AccessibleElement::text},
        {AccessibleAttribute::selectedText, &X11AccessibleElement::selectedText},
        {AccessibleAttribute::placeholder, &X11AccessibleElement::placeholder},
        {AccessibleAttribute::url, &X11AccessibleElement::url},
        {AccessibleAttribute::parent, &X11AccessibleElement::parent},
        {AccessibleAttribute::children, &X11AccessibleElement::children},
        {AccessibleAttribute::focusedElement, &X11AccessibleElement::focusedElement},
        {AccessibleAttribute::tabs, &X11AccessibleElement::tabs},
        {AccessibleAttribute::selected, &X11AccessibleElement::selected},
    };
    // For an unknown name value() gives a null member pointer, which must be tested before the
    // call.
    const Reader reader = readers.value(name);
    return reader ? (this->*reader)() : AccessibleValue(failure(QStringLiteral("attribute not supported")));
}

std::optional<AccessibleElementPtr> X11AccessibleElement::indexedDescendant(const QString& role)
{
    // The one role asked for whose node AT-SPI names without doubt.
    if (role != AccessibleRole::webArea) {
        return std::nullopt;
    }
    // Two kinds of nothing are kept apart: no optional means the index gave no answer, while an
    // optional holding a null element means it answered without a node.
    const std::optional<Node> found = AtspiTree::firstIndexedWithRole(m_node, ATSPI_ROLE_DOCUMENT_WEB);
    return found ? std::optional<AccessibleElementPtr>(wrap(*found)) : std::nullopt;
}

AccessibleValue X11AccessibleElement::role()
{
    QString message;
    const QString role = roleName(m_node, &message);
    return role.isEmpty() ? AccessibleValue(failure(message)) : AccessibleValue(role);
}

AccessibleValue X11AccessibleElement::title()
{
    return stringOrError(&atspi_accessible_get_name);
}

AccessibleValue X11AccessibleElement::description()
{
    return stringOrError(&atspi_accessible_get_description);
}

// Shared by title() and description(), which differ only in the libatspi getter they pass. An
// empty string without an error is a valid value, so an unnamed element has an empty title, not a
// failed one.
AccessibleValue X11AccessibleElement::stringOrError(gchar* (*read)(AtspiAccessible*, GError**))
{
    QString late;
    if (!AtspiTree::mayAsk(&late)) {
        return failure(late);
    }
    GError* error = nullptr;
    const QString value = takeString(read(m_node.get(), &error));
    const QString message = AtspiTree::takeError(error);
    return message.isEmpty() ? AccessibleValue(value) : AccessibleValue(failure(message));
}

AccessibleValue X11AccessibleElement::focusedElement()
{
    const AccessibleElementPtr focused = wrap(AtspiTree::findFocused(m_node));
    return focused ? AccessibleValue(focused) : AccessibleValue(failure(QStringLiteral("no focused element")));
}

AccessibleValue X11AccessibleElement::selected()
{
    return AtspiTree::hasState(m_node, ATSPI_STATE_SELECTED);
}

bool X11AccessibleElement::isProtected()
{
    return AtspiTree::role(m_node) == ATSPI_ROLE_PASSWORD_TEXT;
}

// Reads through the element's text interface; a password field's text is never asked for.
AccessibleValue X11AccessibleElement::readText(const std::function<QString(AtspiText*, GError**)>& read)
{
    // This comes before anything else so that ownText() and selectedText(), which both read
    // through here, need no check of their own.
    if (isProtected()) {
        return failure(QStringLiteral("protected"));
    }
    QString late;
    if (!AtspiTree::mayAsk(&late)) {
        return failure(late);
    }
    // The interface comes with a reference, released below once `read` has returned; a callback
    // must not keep the pointer. Null means the node offers no text.
    AtspiText* text = atspi_accessible_get_text_iface(m_node.get());
    if (!text) {
        return failure(QStringLiteral("no text"));
    }
    GError* error = nullptr;
    // A callback may make several requests with the one error pointer, but must stop once it is
    // set: GLib does not allow an error to be written over another.
    const QString value = read(text, &error);
    g_object_unref(text);
    const QString message = AtspiTree::takeError(error);
    return message.isEmpty() ? AccessibleValue(value) : AccessibleValue(failure(message));
}

// The focused element of a word processor is the paragraph with the caret; the text the user
// writes in is its document's.
AccessibleValue X11AccessibleElement::text()
{
    const Node document = documentOf(m_node);
    return document ? documentText(document) : ownText();
}

AccessibleValue X11AccessibleElement::ownText()
{
    return readText([](AtspiText* text, GError** error) {
        const gint count = atspi_text_get_character_count(text, error);
        // The range is in characters, not bytes, so the count can serve as its end. If counting
        // failed, the error is already set and the text must not be asked for.
        return *error ? QString() : takeString(atspi_text_get_text(text, 0, count, error));
    });
}

// LibreOffice's document has no text of its own: its paragraphs (those it lays out on screen) hold
// it, one line each.
AccessibleValue X11AccessibleElement::documentText(const Node& document)
{
    QString message;
    const QList<Node> paragraphs = AtspiTree::children(document, &message);
    if (!message.isEmpty()) {
        return failure(message);
    }
    QStringList lines;
    for (const Node& paragraph : paragraphs) {
        // ownText(), not text(): text() would find this same document from the paragraph and come
        // back here without end.
        const AccessibleValue line = X11AccessibleElement(paragraph).ownText();
        const auto* text = std::get_if<QString>(&line);
        if (!text) {
            // One unreadable paragraph fails the whole read, so a text with a line missing is not
            // taken for the document's.
            return line;
        }
        lines << *text;
    }
    // Empty paragraphs keep their line: "a", "" and "b" give "a\n\nb".
    return lines.join(u'\n');
}

// The document text a paragraph belongs to; none for a paragraph elsewhere (a label, a dialog's
// message).
Node X11AccessibleElement::documentOf(const Node& paragraph)
{
    // The role is tested first so that other elements cost no request for their parent.
    if (AtspiTree::role(paragraph) != ATSPI_ROLE_PARAGRAPH || !AtspiTree::mayAsk()) {
        return nullptr;
    }
    GError* error = nullptr;
    Node parent = AtspiTree::adopt(atspi_accessible_get_parent(paragraph.get(), &error));
    // The message is dropped on purpose: a parent that cannot be read counts as no document, and
    // text() then falls back to the paragraph's own text.
    AtspiTree::takeError(error);
    return parent && AtspiTree::role(parent) == ATSPI_ROLE_DOCUMENT_TEXT ? parent : nullptr;
}

AccessibleValue X11AccessibleElement::selectedText()
{
    // A selection reported as an empty range tells nothing, unlike no selection at all: VTE, once
    // its screen has scrolled, reports its highlight that way, at the end of its text.
    bool emptyRange = false;
    const AccessibleValue selected = readText([&emptyRange](AtspiText* text, GError** error) {
        const gint selections = atspi_text_get_n_selections(text, error);
        // No selection is a valid answer and gives an empty string, not an error.
        if (*error || selections <= 0) {
            return QString();
        }
        // Only the first selection is read, even when the element reports several.
        AtspiRange* range = atspi_text_get_selection(text, 0, error);
        QString selection;
        if (range && !*error) {
            // A range of 120 to 120 sets the flag, and the caller gets a failure in place of an
            // empty string. The flag is captured by reference because the callback can return only
            // the text.
            emptyRange = range->start_offset >= range->end_offset;
            selection = takeString(atspi_text_get_text(text, range->start_offset, range->end_offset, error));
        }
        // The range is a plain allocated struct owned by the caller. It is freed on the failure
        // path too, where it may be null.
        g_free(range);
        return selection;
    });
    // When the read failed before a range was seen, the flag is still false and `selected` carries
    // that failure.
    return emptyRange ? AccessibleValue(failure(QStringLiteral("the selection it reports is empty"))) : selected;
}

AccessibleValue X11AccessibleElement::placeholder()
{
    QString late;
    if (!AtspiTree::mayAsk(&late)) {
        return failure(late);
    }
    GError* error = nullptr;
    GHashTable* attributes = atspi_accessible_get_attributes(m_node.get(), &error);
    const QString message = AtspiTree::takeError(error);
    // The table can be missing without an error being set, hence the message of its own.
    if (!attributes) {
        return failure(message.isEmpty() ? QStringLiteral("no attributes") : message);
    }
    const auto* value = static_cast<const gchar*>(g_hash_table_lookup(attributes, "placeholder-text"));
    // The value found belongs to the table, so it is copied into a QString before the table is
    // released.
    AccessibleValue result =
        value ? AccessibleValue(QString::fromUtf8(value)) : AccessibleValue(failure(QStringLiteral("no placeholder")));
    g_hash_table_unref(attributes);
    return result;
}

AccessibleValue X11AccessibleElement::url()
{
    QString late;
    if (!AtspiTree::mayAsk(&late)) {
        return failure(late);
    }
    AtspiDocument* document = atspi_accessible_get_document_iface(m_node.get());
    if (!document) {
        return failure(QStringLiteral("no document"));
    }
    QString address;
    // Gecko names the page's address "DocURL", Chromium "URI".
    for (const char* key : {"DocURL", "URI"}) {
        // Each key gets a fresh error, and its message is dropped: a browser that does not know
        // the first name must still be asked for the second.
        GError* error = nullptr;
        address = takeString(atspi_document_get_document_attribute_value(document, const_cast<gchar*>(key), &error));
        AtspiTree::takeError(error);
        if (!address.isEmpty()) {
            break;
        }
    }
    g_object_unref(document);
    const QUrl parsed(address, QUrl::StrictMode);
    // An empty address is not valid and one without a scheme, such as "page.html", is relative;
    // both are reported as no address.
    if (!parsed.isValid() || parsed.isRelative()) {
        return failure(QStringLiteral("no address"));
    }
    return parsed;
}

AccessibleValue X11AccessibleElement::parent()
{
    QString late;
    if (!AtspiTree::mayAsk(&late)) {
        return failure(late);
    }
    GError* error = nullptr;
    Node parent = AtspiTree::adopt(atspi_accessible_get_parent(m_node.get(), &error));
    const QString message = AtspiTree::takeError(error);
    // Having no parent is not an error to libatspi, so the empty message is replaced by one that
    // says so.
    if (!parent) {
        return failure(message.isEmpty() ? QStringLiteral("no parent") : message);
    }
    return wrap(parent);
}

AccessibleValue X11AccessibleElement::children()
{
    QString message;
    const QList<Node> nodes = AtspiTree::children(m_node, &message);
    // The list is judged by the message, not by its size: an element without children gives an
    // empty list, which is a valid answer.
    if (!message.isEmpty()) {
        return failure(message);
    }
    QList<AccessibleElementPtr> elements;
    for (const Node& node : nodes) {
        elements.append(wrap(node));
    }
    return elements;
}

AccessibleValue X11AccessibleElement::tabs()
{
    // A window without tabs (a browser's application window) would cost the whole budget to search.
    const std::optional<Node> indexed = AtspiTree::firstIndexedWithRole(m_node, ATSPI_ROLE_PAGE_TAB_LIST);
    // An answer from the index is final even when it holds a null node; the tree is walked only
    // when the index gave none.
    const Node tabList =
        indexed ? *indexed
                : AtspiTree::findDescendant(
                      m_node, [](const Node& node) { return AtspiTree::role(node) == ATSPI_ROLE_PAGE_TAB_LIST; },
                      kTabSearchBudget);
    if (!tabList) {
        return failure(QStringLiteral("no tabs"));
    }
    QList<AccessibleElementPtr> tabs;
    // The children of the tab list are taken as its tabs without a look at their roles.
    for (const Node& node : AtspiTree::children(tabList)) {
        tabs.append(wrap(node));
    }
    return tabs;
}
