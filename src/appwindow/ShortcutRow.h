#pragma once

#include <QWidget>

// A feature and the keys of its global shortcut: "Magic Copy:" then "Alt+C" in a fixed-width font.
class ShortcutRow : public QWidget {
    Q_OBJECT
public:
    ShortcutRow(const QString& feature, const QString& shortcut, QWidget* parent = nullptr);

    QString feature() const { return m_feature; }
    QString shortcut() const { return m_shortcut; }

private:
    QString m_feature;
    QString m_shortcut;
};
