#pragma once

#include <QWidget>

class QLabel;

// A label in the secondary colour followed by its value, both verbatim.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* m_label;
    QLabel* m_value;
};
