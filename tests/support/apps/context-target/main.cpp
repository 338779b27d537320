/*
 * Builds one or more test windows from the command line and reports their state on standard
 * output. The options choose between a scrolling pattern, a coloured window and a form with text
 * fields, and apply to each window alike. Once all are shown, a timer polls the last one until it
 * is active, then prints its place. Clipboard news and stalls run in the same event loop, so a
 * stall holds up painting and input too.
 */
#include "ScrollPatternWindow.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

// context-target [options]: shows windows a test reads as another application's (a white one shows
// lines of text). Prints
// "ready X Y W H" (the last window's content area on the screen) once that window is active, then
// "selection" after it took the highlighted text, "copied" when it put something on the clipboard,
// and "offset N" when the wheel scrolled the pattern. SIGUSR1 stalls it for three seconds.
namespace {

// Fills itself with one colour. An invalid bar colour means no bar and direct drawing; a valid one
// sends the same drawing through an image whose top bytes are then rewritten.
class ColourWindow : public QWidget {
public:
    ColourWindow(const QColor& colour, const QColor& bar)
        : m_colour(colour)
        , m_bar(bar)
    {
    }

    static constexpr int barHeight = 24;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_bar.isValid()) {
            QPainter painter(this);
            paint(painter);
            return;
        }
        // As toolkits that draw with 24-bit surfaces hand their pixels over: the byte above the
        // colour is left zero, or whatever the text's smoothing put there.
        QImage pixels(size(), QImage::Format_ARGB32_Premultiplied);
        QPainter onPixels(&pixels);
        paint(onPixels);
        // The painter has to finish before the image's rows are changed underneath it.
        onPixels.end();
        const QRgb background = m_colour.rgb() & 0xFFFFFF;
        for (int y = 0; y < pixels.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb colour = line[x] & 0xFFFFFF;
                // Pixels below the bar that differ from the background count as text; the bar and
                // its own caption keep a zero top byte.
                const bool text = y >= barHeight && colour != background;
                // The darker the text, the higher its top byte: black becomes 0xFF000000, the grey
                // 0x808080 becomes 0x7F808080.
                line[x] = text ? colour | QRgb(255 - qGray(colour)) << 24 : colour;
            }
        }
        // Relabels the pixels without touching their bits. As premultiplied ARGB, the top bytes
        // would be blended as transparency.
        pixels.reinterpretAsFormat(QImage::Format_RGB32);
        QPainter(this).drawImage(0, 0, pixels);
    }

private:
    void paint(QPainter& painter)
    {
        // Covers the whole area first, because the image in paintEvent starts out uninitialised.
        painter.fillRect(rect(), m_colour);
        const int top = m_bar.isValid() ? barHeight : 0;
        if (m_bar.isValid()) {
            painter.fillRect(0, 0, width(), barHeight, m_bar);
            painter.setPen(Qt::white);
            painter.drawText(QRect(0, 0, width(), barHeight), Qt::AlignCenter,
                             QStringLiteral("Warning: this is a coloured bar."));
            painter.setPen(Qt::black);
        }
        if (m_colour == Qt::white) {
            // Lines of text, as a document window shows: what captures usually hold.
            for (int y = top + 20, line = 0; y < height(); y += 22, ++line) {
                painter.drawText(10 + (line % 5) * 7, y,
                                 QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog 0123456789 ")
                                     .arg(line)
                                     .repeated(4));
            }
        }
    }

    QColor m_colour;
    QColor m_bar;
};

// A sheet of cells that publishes them as children without making them, as spreadsheets do: a
// reader that asks for every child never gets to the end.
class CellSheet : public QWidget {};

// Gives a CellSheet the role of a table and a child count with nothing behind it.
class AccessibleCellSheet : public QAccessibleWidget {
public:
    explicit AccessibleCellSheet(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Table)
    {
    }

    // 1 << 30 is 1,073,741,824 children; only the number exists, so it costs no memory.
    int childCount() const override { return 1 << 30; }
    // Null for each index, so a reader can't stop at the first real cell; it has to limit its own
    // walk.
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Qt asks this for the interface of an object; null leaves the object to other factories. The cast
// is needed because CellSheet has no Q_OBJECT, so the class name passed in is its base's.
QAccessibleInterface* accessibleCellSheet(const QString&, QObject* object)
{
    auto* sheet = dynamic_cast<CellSheet*>(object);
    return sheet ? new AccessibleCellSheet(sheet) : nullptr;
}

// Groups of a hundred small labels each, as a busy window (a toolbar-laden editor, a settings page)
// publishes thousands of elements.
QWidget* makeCrowd(int widgets)
{
    auto* crowd = new QWidget;
    crowd->setFixedHeight(40);
    // 250 widgets make groups starting at 0, 100 and 200, the last with 50 labels.
    for (int first = 0; first < widgets; first += 100) {
        auto* group = new QWidget(crowd);
        // Groups stand side by side, 4 pixels wide: first = 2500 is group 25, at x = 100. After
        // 100 groups the places start again from the left, so larger crowds overlap.
        group->setGeometry(first / 100 % 100 * 4, 0, 4, 40);
        for (int index = first; index < std::min(widgets, first + 100); ++index) {
            auto* label = new QLabel(group);
            // Ten labels share each of ten rows: index 57 lies at y = 20, as do 50 to 59.
            label->setGeometry(0, index % 100 / 10 * 4, 4, 4);
        }
    }
    return crowd;
}

// Stacks the optional sheet and crowd above three fields with fixed text and accessible names,
// then focuses one. The form owns all the widgets put in it.
QWidget* makeForm(const QString& focus, bool selectAll, bool cellSheet, int crowd)
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    if (cellSheet) {
        QAccessible::installFactory(accessibleCellSheet);
        layout->addWidget(new CellSheet);
    }
    if (crowd > 0) {
        layout->addWidget(makeCrowd(crowd));
    }
    auto* field = new QLineEdit(QStringLiteral("hello field"));
    field->setPlaceholderText(QStringLiteral("Search here"));
    field->setAccessibleName(QStringLiteral("Query"));
    auto* area = new QPlainTextEdit(QStringLiteral("first line\nsecond line"));
    area->setAccessibleName(QStringLiteral("Notes"));
    auto* password = new QLineEdit(QStringLiteral("secret-123"));
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(QStringLiteral("Password"));
    layout->addWidget(field);
    layout->addWidget(area);
    layout->addWidget(password);

    // A name other than area or password falls back to the field.
    QWidget* focused = focus == QStringLiteral("area")       ? static_cast<QWidget*>(area)
                       : focus == QStringLiteral("password") ? password
                                                             : field;
    focused->setFocus();
    if (selectAll) {
        // The cast fails only for the text area, so the other branch can use it directly.
        if (auto* line = qobject_cast<QLineEdit*>(focused)) {
            line->selectAll();
        } else {
            area->selectAll();
        }
    }
    return form;
}

// Flushed line by line: output to a pipe is otherwise held back until the buffer fills, and a
// reader would wait for it.
void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // SIGUSR1 makes it stop answering for three seconds, as an application busy with a long task:
    // whichever thread takes the signal, the main thread is the one that sleeps.
    static int stall[2];
    if (pipe(stall) == 0) {
        // Little is allowed in a signal handler, but write is; the byte wakes the notifier in the
        // main thread. A handler can't capture, hence the static pipe.
        std::signal(SIGUSR1, [](int) { (void)!write(stall[1], "s", 1); });
        auto* stalls = new QSocketNotifier(stall[0], QSocketNotifier::Read, &app);
        QObject::connect(stalls, &QSocketNotifier::activated, [] {
            // Taken off before the sleep, because a byte left in the pipe would fire the notifier
            // again.
            char byte;
            (void)!read(stall[0], &byte, 1);
            sleep(3);
        });
    }
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("caption"), QStringLiteral("Window title (Qt itself takes --title)."), QStringLiteral("title"),
         QStringLiteral("Context target")},
        {QStringLiteral("rect"), QStringLiteral("x,y,width,height (Qt itself takes --geometry)."),
         QStringLiteral("rect"), QStringLiteral("100,100,400,300")},
        {QStringLiteral("colour"), QStringLiteral("A window of one colour."), QStringLiteral("colour")},
        {QStringLiteral("bar"),
         QStringLiteral("With --colour: a bar of this colour across the top, its pixels handed over as 24-bit "
                        "surfaces leave them."),
         QStringLiteral("colour")},
        {QStringLiteral("windows"), QStringLiteral("How many windows."), QStringLiteral("count"), QStringLiteral("1")},
        {QStringLiteral("focus"), QStringLiteral("field, area or password."), QStringLiteral("widget"),
         QStringLiteral("field")},
        {QStringLiteral("select-all"), QStringLiteral("Select the focused widget's text.")},
        {QStringLiteral("primary"), QStringLiteral("Hold this text as the highlighted text."), QStringLiteral("text")},
        {QStringLiteral("primary-repeat"), QStringLiteral("Highlight the text this many times over."),
         QStringLiteral("count"), QStringLiteral("1")},
        {QStringLiteral("frameless"), QStringLiteral("Windows without a frame.")},
        {QStringLiteral("cell-sheet"), QStringLiteral("A sheet of a billion cells above the form's fields.")},
        {QStringLiteral("crowd"), QStringLiteral("This many labels above the form's fields."), QStringLiteral("count"),
         QStringLiteral("0")},
        {QStringLiteral("scroll-pattern"), QStringLiteral("A tall pattern the wheel scrolls (prints \"offset N\").")},
    });
    parser.process(app);

    // Missing numbers become 0: "10,20" gives an empty size at 10,20.
    const QStringList numbers = parser.value(QStringLiteral("rect")).split(QLatin1Char(','));
    const QRect geometry(numbers.value(0).toInt(), numbers.value(1).toInt(), numbers.value(2).toInt(),
                         numbers.value(3).toInt());
    // At least one window, even for 0 or text that is no number, so that last() below has one to
    // return.
    const int count = qMax(1, parser.value(QStringLiteral("windows")).toInt());
    QList<QWidget*> windows;
    for (int index = 0; index < count; ++index) {
        // The pattern wins over a colour, and a colour over the form. The bar is read only with a
        // colour; the form's options only when neither of the others is set.
        QWidget* window =
            parser.isSet(QStringLiteral("scroll-pattern")) ? new ScrollPatternWindow
            : parser.isSet(QStringLiteral("colour"))
                ? new ColourWindow(QColor(parser.value(QStringLiteral("colour"))),
                                   parser.isSet(QStringLiteral("bar")) ? QColor(parser.value(QStringLiteral("bar")))
                                                                       : QColor())
                : makeForm(parser.value(QStringLiteral("focus")), parser.isSet(QStringLiteral("select-all")),
                           parser.isSet(QStringLiteral("cell-sheet")), parser.value(QStringLiteral("crowd")).toInt());
        const QString title = parser.value(QStringLiteral("caption"));
        // Numbered from 1 when there are several, so that titles tell them apart: "Context target
        // 1", "Context target 2".
        window->setWindowTitle(count == 1 ? title : title + QStringLiteral(" %1").arg(index + 1));
        if (parser.isSet(QStringLiteral("frameless"))) {
            // Set before show(), since changing window flags hides a window that is already
            // visible.
            window->setWindowFlag(Qt::FramelessWindowHint);
        }
        // With the default rectangle the second window is asked for at 120,120 and the third at
        // 140,140.
        window->setGeometry(geometry.translated(index * 20, index * 20));
        window->show();
        windows.append(window);
    }
    QWidget* last = windows.last();
    last->activateWindow();

    // Fires when another application copies too, so ownership is checked. The highlighted text set
    // below belongs to the selection and doesn't fire it.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
        if (QGuiApplication::clipboard()->ownsClipboard()) {
            say("copied");
        }
    });
    if (parser.isSet(QStringLiteral("primary"))) {
        const QString highlighted =
            parser.value(QStringLiteral("primary")).repeated(parser.value(QStringLiteral("primary-repeat")).toInt());
        QGuiApplication::clipboard()->setText(highlighted, QClipboard::Selection);
        say("selection");
    }

    // Ready once the window manager gave the last window the focus and it has been painted.
    auto* poll = new QTimer(&app);
    // Stops at the first active tick, so "ready" is printed once. The place is measured after the
    // last delay, from the content's corner, and may differ from --rect if the window manager
    // moved the window.
    QObject::connect(poll, &QTimer::timeout, [poll, last] {
        if (!last->isActiveWindow()) {
            return;
        }
        poll->stop();
        QTimer::singleShot(100, [last] {
            const QRect area(last->mapToGlobal(QPoint(0, 0)), last->size());
            say(QStringLiteral("ready %1 %2 %3 %4")
                    .arg(area.x())
                    .arg(area.y())
                    .arg(area.width())
                    .arg(area.height())
                    .toUtf8()
                    .constData());
        });
    });
    poll->start(20);
    return app.exec();
}
