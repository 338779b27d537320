#include "X11Pasteboard.h"

#include "X11Connection.h"
#include "XcbReply.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <xcb/xfixes.h>

namespace {

// Targets of the selection protocol itself, which the toolkit lists among the formats.
bool isProtocolTarget(const QString& format)
{
    static const QStringList targets = {
        QStringLiteral("TARGETS"),         QStringLiteral("MULTIPLE"),  QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),    QStringLiteral("DELETE"),    QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"), QStringLiteral("ATOM_PAIR"),
    };
    return targets.contains(format);
}

// Data on the clipboard that reports when another application fetches it: the toolkit serves
// selection requests through retrieveData().
// The flag is shared because the data can outlive this pasteboard object.
class ServedMimeData : public QMimeData {
public:
    explicit ServedMimeData(std::shared_ptr<bool> read)
        : m_read(std::move(read))
    {
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        *m_read = true;
        return QMimeData::retrieveData(format, type);
    }

private:
    std::shared_ptr<bool> m_read;
};

} // namespace

Pasteboard& Pasteboard::shared()
{
    static X11Pasteboard pasteboard;
    return pasteboard;
}

X11Pasteboard::X11Pasteboard()
    : m_clipboard(QGuiApplication::clipboard())
{
    if (!watchOwnerChanges()) {
        // Without XFIXES only the toolkit's own notice of a change is left.
        connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) {
                ++m_changeCount;
            }
        });
    }
}

X11Pasteboard::~X11Pasteboard() = default;

long X11Pasteboard::changeCount()
{
    if (m_watch) {
        // Once the reply is in, every owner change the server made before it has been delivered.
        XcbReply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(m_watch->connection(), xcb_get_input_focus(m_watch->connection()), nullptr));
        readOwnerChanges();
    }
    return m_changeCount;
}

std::optional<QString> X11Pasteboard::text()
{
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    return data && data->hasText() ? std::optional(data->text()) : std::nullopt;
}

std::optional<QString> X11Pasteboard::html()
{
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    return data && data->hasHtml() ? std::optional(data->html()) : std::nullopt;
}

PasteboardSnapshot X11Pasteboard::snapshot()
{
    PasteboardSnapshot snapshot;
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data) {
        return snapshot;
    }
    for (const QString& format : data->formats()) {
        if (isProtocolTarget(format)) {
            continue;
        }
        const QByteArray bytes = data->data(format);
        if (!bytes.isEmpty()) {
            snapshot.formats.append({format, bytes});
        }
    }
    return snapshot;
}

void X11Pasteboard::restore(const PasteboardSnapshot& snapshot)
{
    m_lastWriteRead.reset();
    if (snapshot.isEmpty()) {
        m_clipboard->clear(QClipboard::Clipboard);
        return;
    }
    auto data = std::make_unique<QMimeData>();
    for (const auto& [format, bytes] : snapshot.formats) {
        data->setData(format, bytes);
    }
    write(std::move(data));
}

bool X11Pasteboard::writeText(const QString& text)
{
    auto data = servedData();
    data->setText(text);
    return write(std::move(data));
}

bool X11Pasteboard::writeHtml(const QString& html)
{
    auto data = servedData();
    data->setHtml(html);
    return write(std::move(data));
}

bool X11Pasteboard::writeImage(const QImage& image)
{
    auto data = servedData();
    data->setImageData(image);
    return write(std::move(data));
}

std::unique_ptr<QMimeData> X11Pasteboard::servedData()
{
    m_lastWriteRead = std::make_shared<bool>(false);
    return std::make_unique<ServedMimeData>(m_lastWriteRead);
}

bool X11Pasteboard::watchOwnerChanges()
{
    auto watch = std::make_unique<X11Connection>(X11Connection::sessionDisplayName());
    if (!watch->isConnected() || !watch->hasExtension("XFIXES")) {
        return false;
    }
    xcb_connection_t* connection = watch->connection();
    XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!version || !extension || !extension->present) {
        return false;
    }
    m_ownerChangeEvent = extension->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    xcb_xfixes_select_selection_input(connection, watch->root(), watch->atom("CLIPBOARD"),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11Pasteboard::readOwnerChanges);
    m_watch = std::move(watch);
    return true;
}

void X11Pasteboard::readOwnerChanges()
{
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_watch->connection())}) {
        if ((event->response_type & 0x7f) == m_ownerChangeEvent) {
            ++m_changeCount;
        }
    }
}

// The toolkit takes the selection at once; it reports a refusal by not owning it afterwards.
bool X11Pasteboard::write(std::unique_ptr<QMimeData> data)
{
    m_clipboard->setMimeData(data.release(), QClipboard::Clipboard);
    return m_clipboard->ownsClipboard();
}
