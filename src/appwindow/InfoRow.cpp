/*
 * Lays out two labels side by side and can give their texts back as one string.
 */
#include "InfoRow.h"

#include "ui/AppStyle.h"

#include <QHBoxLayout>
#include <QLabel>

InfoRow::InfoRow(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent)
    , m_label(AppStyle::label(label, AppStyle::TextStyle::body, true))
    , m_value(AppStyle::label(value, AppStyle::TextStyle::body))
{
    // Wrapping is turned off so that each text keeps to a single line unless it holds line breaks.
    m_label->setWordWrap(false);
    m_value->setWordWrap(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_label);
    row->addWidget(m_value);
}

// Joins the texts with nothing between them, so "A" and "B" give "AB"; the 4-pixel gap exists only
// on screen.
QString InfoRow::text() const
{
    return m_label->text() + m_value->text();
}
