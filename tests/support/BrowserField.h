#pragma once

#include "FakeBackend.h"
#include "ThirdPartyApplication.h"
#include "WritableApplication.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

// Chromium showing a page of ours, served on loopback, whose one field has the focus: a textarea,
// or a contenteditable element. The page reports the field's text and markup after every change,
// and that report is what it holds. A page that moves the focus has a second input, which it
// focuses itself once the field's text holds the words given; what that input holds is reported too.
// The page is on the accessibility bus unless asked otherwise.
class BrowserField : public WritableApplication {
public:
    enum class Field { textArea, contentEditable };

    explicit BrowserField(Field field, QString focusMovesAfter = QString(), bool pageAccessible = true);

    bool start() override;
    qint64 processIdentifier() const override { return m_browser->processIdentifier(); }
    QUrl pageAddress() const;
    QString textOnceItHolds(const QString& expected, X11TestKeys& keys) override;
    // The text of the latest report, and the contenteditable element's markup in it.
    QString text() const;
    QString html() const;
    // What the second input holds; empty on a page without one.
    QString otherText() const;

private:
    bool takesKeys();
    // The page's latest report, and its text; none before the first.
    std::optional<QJsonObject> latestReport() const;
    std::optional<QString> lastReport() const;

    Field m_field;
    QString m_focusMovesAfter;
    bool m_pageAccessible;
    QTemporaryDir m_profile;
    FakeBackend m_server;
    std::unique_ptr<ThirdPartyApplication> m_browser;
};
