#include "TargetTextEdit.h"

#include <QApplication>

// typing-target STATE_FILE: shows one focused rich text field; see TargetTextEdit.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        qWarning("usage: typing-target STATE_FILE");
        return 2;
    }
    TargetTextEdit edit(arguments.at(1));
    edit.setWindowTitle(QStringLiteral("Typing target"));
    edit.resize(600, 400);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &edit, &TargetTextEdit::writeState);
    edit.writeState();
    return app.exec();
}
