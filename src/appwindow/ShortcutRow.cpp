/*
 * Sets a feature's name, with a colon added, beside its shortcut, and keeps both strings as given
 * for the getters.
 */
#include "ShortcutRow.h"

#include "ui/AppStyle.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>

ShortcutRow::ShortcutRow(const QString& feature, const QString& shortcut, QWidget* parent)
    : QWidget(parent)
    , m_feature(feature)
    , m_shortcut(shortcut)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QLabel* name = AppStyle::label(feature + QLatin1Char(':'), AppStyle::TextStyle::body);
    name->setWordWrap(false);
    QLabel* keys = AppStyle::label(shortcut, AppStyle::TextStyle::body, true);
    keys->setWordWrap(false);
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed-width font brings its own size; this gives it the body text's.
    monospaced.setPixelSize(AppStyle::font(AppStyle::TextStyle::body).pixelSize());
    keys->setFont(monospaced);
    row->addWidget(name);
    row->addWidget(keys);
    // Takes up the spare width, so the two labels stay together.
    row->addStretch(1);
}
