#include "X11Pasteboard.h"

#include "X11Connection.h"
#include "XcbReply.h"
#include "core/RootOwned.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <xcb/xfixes.h>

namespace {

// One format larger than this makes a snapshot incomplete rather than hold it all in memory.
constexpr qsizetype kMaxFormatBytes = qsizetype(64) << 20;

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

// HTML comes as UTF-8, or as UTF-16 with a byte order mark from some browsers.
QString htmlText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    return QString::fromUtf8(bytes);
}

// Each format once, under its MIME type: the owner's aliases of the text (UTF8_STRING, STRING, TEXT,
// "text/plain;charset=utf-8") are one format, and of the encodings of an image only PNG is read, as
// each costs the owner an encoding.
QList<std::pair<QString, xcb_atom_t>> formatsToKeep(X11SelectionReader& reader, const QList<xcb_atom_t>& targets)
{
    const xcb_atom_t utf8 = reader.x11().atom("UTF8_STRING");
    const xcb_atom_t png = reader.x11().atom("image/png");
    const bool hasPng = targets.contains(png);
    QList<std::pair<QString, xcb_atom_t>> formats;
    const auto add = [&formats](const QString& format, xcb_atom_t target) {
        const bool known =
            std::any_of(formats.begin(), formats.end(), [&format](const auto& kept) { return kept.first == format; });
        if (!known) {
            formats.append({format, target});
        }
    };
    for (const xcb_atom_t target : targets) {
        const QString name = QString::fromLatin1(reader.atomName(target));
        if (target == utf8 || name.startsWith(QLatin1String("text/plain"))) {
            add(QStringLiteral("text/plain"), targets.contains(utf8) ? utf8 : target);
        } else if (!name.contains(QLatin1Char('/')) || name == QLatin1String("application/x-qt-image")) {
            continue; // protocol targets and X11's own types (STRING, TEXT, PIXMAP, ...)
        } else if (hasPng && name.startsWith(QLatin1String("image/")) && target != png) {
            continue;
        } else {
            add(name, target);
        }
    }
    return formats;
}

// Every format the selection's owner offers, read within the deadline.
PasteboardSnapshot readSnapshot(X11SelectionReader& reader, const QDeadlineTimer& deadline)
{
    PasteboardSnapshot snapshot;
    if (reader.owner() == XCB_WINDOW_NONE) {
        return snapshot;
    }
    const auto targets = reader.targets(deadline);
    if (!targets) {
        snapshot.complete = false;
        return snapshot;
    }
    for (const auto& [format, target] : formatsToKeep(reader, *targets)) {
        const auto bytes = reader.read(target, deadline, kMaxFormatBytes);
        if (!bytes) {
            snapshot.complete = false;
            return snapshot;
        }
        if (!bytes->isEmpty()) {
            snapshot.formats.append({format, *bytes});
        }
    }
    return snapshot;
}

} // namespace

Pasteboard& Pasteboard::shared()
{
    return RootOwned<Pasteboard>::shared();
}

X11Pasteboard::X11Pasteboard()
    : m_clipboard(QGuiApplication::clipboard())
    , m_reader(X11Connection::sessionDisplayName(), "CLIPBOARD")
{
    if (!watchOwnerChanges()) {
        // Without XFIXES only the toolkit's own notice of a change is left.
        connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) {
                ++m_changeCount;
            }
        });
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Pasteboard::~X11Pasteboard()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Pasteboard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_lastWriteRead) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) {
        return false;
    }
    const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    if (request->selection == m_reader.x11().atom("CLIPBOARD")) {
        m_lastRequests[m_reader.x11().clientOf(request->requestor)].start();
    }
    return false;
}

void X11Pasteboard::forgetEarlierReads()
{
    if (m_lastWriteRead) {
        *m_lastWriteRead = false;
    }
    m_lastRequests.clear();
}

bool X11Pasteboard::lastWriteIsBeingReadBy(quint64 window, std::chrono::milliseconds quiet)
{
    const auto request = m_lastRequests.constFind(m_reader.x11().clientOf(quint32(window)));
    return m_lastWriteRead && request != m_lastRequests.cend() && request->elapsed() < quiet.count();
}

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
    if (m_clipboard->ownsClipboard()) {
        const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
        return data && data->hasText() ? std::optional(data->text()) : std::nullopt;
    }
    const auto bytes =
        m_reader.read(m_reader.x11().atom("UTF8_STRING"), QDeadlineTimer(kSnapshotLimit), kMaxFormatBytes);
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

std::optional<QString> X11Pasteboard::html()
{
    if (m_clipboard->ownsClipboard()) {
        const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
        return data && data->hasHtml() ? std::optional(data->html()) : std::nullopt;
    }
    const auto bytes = m_reader.read(m_reader.x11().atom("text/html"), QDeadlineTimer(kSnapshotLimit), kMaxFormatBytes);
    return bytes ? std::optional(htmlText(*bytes)) : std::nullopt;
}

PasteboardSnapshot X11Pasteboard::snapshot()
{
    if (m_clipboard->ownsClipboard()) {
        return ownSnapshot();
    }
    return readSnapshot(m_reader, QDeadlineTimer(kSnapshotLimit));
}

// On a reader of its own: a reader's connection serves one thread.
QFuture<PasteboardSnapshot> X11Pasteboard::snapshotInBackground()
{
    if (m_clipboard->ownsClipboard()) {
        return QtFuture::makeReadyFuture(ownSnapshot());
    }
    return QtConcurrent::run([display = X11Connection::sessionDisplayName()] {
        X11SelectionReader reader(display, "CLIPBOARD");
        return readSnapshot(reader, QDeadlineTimer(kBackgroundSnapshotLimit));
    });
}

// Our own write is read through the toolkit: asking the X server would wait for ourselves.
PasteboardSnapshot X11Pasteboard::ownSnapshot()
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
    if (!snapshot.complete) {
        return;
    }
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

bool X11Pasteboard::writeHtmlWithText(const QString& html, const QString& text)
{
    auto data = servedData();
    data->setHtml(html);
    data->setText(text);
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
    m_lastRequests.clear();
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
    // An owner that quits or closes its window only leaves the clipboard empty: nothing newer
    // came, so only a new owner counts.
    xcb_xfixes_select_selection_input(connection, watch->root(), watch->atom("CLIPBOARD"),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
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
