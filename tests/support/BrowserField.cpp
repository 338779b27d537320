/*
 * Serves a small page from a loopback server, opens it in Chromium and learns what was typed from
 * the JSON reports the page posts back. start() sets up the routes, launches the browser and then
 * types a trial key until a report shows it, so a test begins with a focused, empty field. The
 * text and markup readers keep no copy of their own: they go through latestReport(), which
 * searches the requests the server has recorded. processIdentifier() needs start() to have created
 * the browser first.
 */
#include "BrowserField.h"

#include "X11TestKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <unistd.h>

namespace {

// Each report carries a number that grows, so that one overtaken on the way does not count.
QByteArray page(BrowserField::Field field, const QString& focusMovesAfter)
{
    QByteArray elements = field == BrowserField::Field::textArea
                              ? QByteArrayLiteral("<textarea id=\"field\" rows=\"20\" cols=\"80\"></textarea>")
                              : QByteArrayLiteral("<div id=\"field\" contenteditable=\"true\" "
                                                  "style=\"min-height:20em;border:1px solid\"></div>");
    // Without this input the script's `other` is null: the focus stays put and the reports carry
    // an empty string for it.
    if (!focusMovesAfter.isEmpty()) {
        elements += QByteArrayLiteral("<input id=\"other\">");
    }
    // A JSON document holds an array or an object, not a bare string, so the words travel in an
    // array of one and the script takes element [0]. The JSON quoting keeps quotes and backslashes
    // intact: say "hi" becomes ["say \"hi\""][0].
    const QByteArray words = QJsonDocument(QJsonArray{focusMovesAfter}).toJson(QJsonDocument::Compact);
    // The script reports once on loading, so a report with an empty text exists before any key
    // arrives. `moved` lets the focus jump only once, even though the field goes on holding the
    // words.
    return QByteArrayLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Field</title></head><body>") +
           elements + QByteArrayLiteral("<script>\nconst focusMovesAfter = ") + words + QByteArrayLiteral(R"([0];
const field = document.getElementById('field');
const other = document.getElementById('other');
let sent = 0;
let moved = false;
const report = () => {
  // An editable element keeps a space typed at its end as a no-break space; a reader sees a space.
  const text = (field.tagName === 'TEXTAREA' ? field.value : field.innerText).replace(/\u00a0/g, ' ');
  const html = field.tagName === 'TEXTAREA' ? '' : field.innerHTML;
  if (other && !moved && text.includes(focusMovesAfter)) {
    moved = true;
    other.focus();
  }
  fetch('/report', {method: 'POST', body: JSON.stringify({n: ++sent, text: text, html: html,
                                                          other: other ? other.value : ''})});
};
field.addEventListener('input', report);
if (other) {
  other.addEventListener('input', report);
}
field.focus();
report();
</script></body></html>)");
}

} // namespace

BrowserField::BrowserField(Field field, QString focusMovesAfter, bool pageAccessible)
    : m_field(field)
    , m_focusMovesAfter(std::move(focusMovesAfter))
    , m_pageAccessible(pageAccessible)
{
}

bool BrowserField::start()
{
    // The server has to listen before pageAddress() is put into the arguments below.
    if (!m_profile.isValid() || !m_server.listen()) {
        return false;
    }
    m_server.on("GET", "/field.html", [this](const FakeBackend::Request&) {
        FakeBackend::Response response;
        response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        response.body = page(m_field, m_focusMovesAfter);
        return response;
    });
    // The page ignores the answer; what counts is that the server records the request for
    // latestReport().
    m_server.on("POST", "/report", FakeBackend::Response::text(204, {}));
    // A profile of its own keeps this Chromium apart from one already running, which would
    // otherwise take over the address and leave the new process to exit.
    QStringList arguments{// Nothing of the browser's own reaches the network, asks a question or opens a window of
                          // its own at the first start.
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--disable-quic"),
                          QStringLiteral("--password-store=basic"),
                          QStringLiteral("--disable-features=Translate"),
                          QStringLiteral("--user-data-dir=") + m_profile.path(),
                          QStringLiteral("--app=") + pageAddress().toString()};
    // Without the switch Chromium may leave the page's content out of the accessibility tree until
    // it notices an assistive client.
    if (m_pageAccessible) {
        arguments.prepend(QStringLiteral("--force-renderer-accessibility"));
    }
    // Its sandbox refuses to run as root.
    if (geteuid() == 0) {
        arguments.prepend(QStringLiteral("--no-sandbox"));
    }
    m_browser = std::make_unique<ThirdPartyApplication>(QStringLiteral("chromium"), arguments);
    return m_browser->start(std::chrono::seconds(40)) && takesKeys();
}

QUrl BrowserField::pageAddress() const
{
    return QUrl(m_server.rootURL().toString() + QStringLiteral("/field.html"));
}

// A key typed until the page reports it, then taken back: the window comes up before the page in it
// has loaded and has the focus.
bool BrowserField::takesKeys()
{
    X11TestKeys keys;
    // Each round types one more x and gives the page a second to report it, for up to about 30
    // seconds. Several may therefore land in the field, which is why the second wait deletes
    // repeatedly.
    const bool arrived = QTest::qWaitFor(
        [&] {
            keys.tap({QStringLiteral("x")});
            return QTest::qWaitFor([&] { return lastReport().value_or(QString()).contains(u'x'); }, 1000);
        },
        30000);
    return arrived && QTest::qWaitFor(
                          [&] {
                              // Trimmed, because an emptied contenteditable element can still
                              // report a line break.
                              if (lastReport().value_or(QString()).trimmed().isEmpty()) {
                                  return true;
                              }
                              keys.tap({QStringLiteral("BackSpace")});
                              // Leaves time for the report of this deletion. If it comes later,
                              // one more BackSpace in an empty field changes nothing.
                              QTest::qWait(100);
                              return false;
                          },
                          10000);
}

// The keys go unused, since the page reports by itself. On a timeout the last text seen is
// returned, so a failed comparison shows what did arrive. The text is trimmed before comparing: an
// `expected` with spaces at either end would never match.
QString BrowserField::textOnceItHolds(const QString& expected, X11TestKeys&)
{
    QString text;
    QTest::qWaitFor(
        [&] {
            text = lastReport().value_or(QString()).trimmed();
            return text == expected;
        },
        10000);
    return text;
}

// Not trimmed, unlike textOnceItHolds(), and empty both for an empty field and before the first
// report.
QString BrowserField::text() const
{
    return lastReport().value_or(QString());
}

QString BrowserField::html() const
{
    return latestReport().value_or(QJsonObject()).value(QStringLiteral("html")).toString();
}

QString BrowserField::otherText() const
{
    return latestReport().value_or(QJsonObject()).value(QStringLiteral("other")).toString();
}

std::optional<QJsonObject> BrowserField::latestReport() const
{
    std::optional<QJsonObject> latest;
    // Requests are compared by their number, not by arrival: if 1, 3 and 2 come in that order, 3
    // stays the latest. Numbers start at 1 and a missing one reads as 0, so the first report beats
    // none at all and a body that is not a report is passed over.
    for (const FakeBackend::Request& request : m_server.requests()) {
        const QJsonObject report = QJsonDocument::fromJson(request.body).object();
        if (request.path() == "/report" && report.value(QStringLiteral("n")).toInt() >
                                               latest.value_or(QJsonObject()).value(QStringLiteral("n")).toInt()) {
            latest = report;
        }
    }
    return latest;
}

std::optional<QString> BrowserField::lastReport() const
{
    const std::optional<QJsonObject> report = latestReport();
    // Absent means that nothing was reported yet; an empty string means that the field is empty.
    return report ? std::optional(report->value(QStringLiteral("text")).toString()) : std::nullopt;
}
