#pragma once

#include <QLabel>

// The sign-in pages' error line: red, centred, plain text (a server's refusal is shown as it is,
// never read as markup). Shown while the flow shows an error.
class ErrorLine : public QLabel {
    Q_OBJECT
public:
    explicit ErrorLine(QWidget* parent = nullptr);

    void display(const QString& message, bool showing);
};
