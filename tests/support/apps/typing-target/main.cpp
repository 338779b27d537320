/*
 * Sets up a single text field from the arguments and keeps its state file current while the event
 * loop runs. Options with a value are cut out of the argument list first, so what remains can be
 * checked by its length alone. Afterwards, standard input and changes of the application's state
 * lead to further writes.
 */
#include "TargetTextEdit.h"

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>

// typing-target STATE_FILE [--plain] [--title TITLE] [--fetch-after MS]: shows one focused rich
// text field, or one that takes only plain text; see TargetTextEdit. A line "title TEXT" on standard input renames
// the window.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    QString title = QStringLiteral("Typing target");
    // Position 0 is the program's name. An option without a value stays in the list and fails the
    // check below.
    if (const qsizetype at = arguments.indexOf(QLatin1String("--title")); at > 0 && at + 1 < arguments.size()) {
        title = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    int fetchDelay = 0;
    if (const qsizetype at = arguments.indexOf(QLatin1String("--fetch-after")); at > 0 && at + 1 < arguments.size()) {
        fetchDelay = arguments.at(at + 1).toInt();
        arguments.remove(at, 2);
    }
    if (arguments.size() != 2 && !(arguments.size() == 3 && arguments.at(2) == QLatin1String("--plain"))) {
        qWarning("usage: typing-target STATE_FILE [--plain] [--title TITLE]");
        return 2;
    }
    TargetTextEdit edit(arguments.at(1));
    // Overrides the constructor's setting: two arguments mean rich text, a third is --plain.
    edit.setAcceptRichText(arguments.size() == 2);
    edit.setFetchDelay(fetchDelay);
    edit.setWindowTitle(title);
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QSocketNotifier commands(0, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &edit, [&] {
        const QByteArray line = input.readLine().trimmed();
        if (line.startsWith("title ")) {
            edit.setWindowTitle(QString::fromUtf8(line.mid(6)));
            edit.writeState();
        } else if (line.isEmpty() && input.atEnd()) {
            // A closed input stays readable for ever, so the notifier would keep firing without
            // this.
            commands.setEnabled(false);
        }
    });
    edit.resize(600, 400);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &edit, &TargetTextEdit::writeState);
    // Gives a reader a file before the first key or focus change.
    edit.writeState();
    return app.exec();
}
