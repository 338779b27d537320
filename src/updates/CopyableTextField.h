#pragma once

#include <QLabel>
#include <QUrl>

class LabelLinkStop;

// A label whose text the user can select and copy with the keyboard (Ctrl+A, Ctrl+C) or the
// mouse. Its text is always plain: it is escaped before it is shown, and at most one run of it
// can be made a link, which Tab reaches and Return or Space opens as a click does.
class CopyableTextField : public QLabel {
    Q_OBJECT
public:
    explicit CopyableTextField(const QString& text, QWidget* parent = nullptr);

    // Shows `text` with the first occurrence of `linkedWords` (exact case) linked to `url`; the
    // text stays plain where the words do not occur.
    void setTextWithLink(const QString& text, const QString& linkedWords, const QUrl& url);

    // The markup for setTextWithLink, for tests: escaped text, line breaks as <br>, one anchor.
    static QString linkedMarkup(const QString& text, const QString& linkedWords, const QUrl& url);

private:
    LabelLinkStop* m_linkStop;
};
