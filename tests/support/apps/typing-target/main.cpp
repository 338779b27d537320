#include "TargetTextEdit.h"

#include <QApplication>

// typing-target STATE_FILE [--plain]: shows one focused rich text field, or one that takes only
// plain text; see TargetTextEdit.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 && !(arguments.size() == 3 && arguments.at(2) == QLatin1String("--plain"))) {
        qWarning("usage: typing-target STATE_FILE [--plain]");
        return 2;
    }
    TargetTextEdit edit(arguments.at(1));
    edit.setAcceptRichText(arguments.size() == 2);
    edit.setWindowTitle(QStringLiteral("Typing target"));
    edit.resize(600, 400);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &edit, &TargetTextEdit::writeState);
    edit.writeState();
    return app.exec();
}
