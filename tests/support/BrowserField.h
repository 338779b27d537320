#pragma once

#include "FakeBackend.h"
#include "ThirdPartyApplication.h"
#include "WritableApplication.h"

#include <QTemporaryDir>
#include <memory>

// Chromium showing a page of ours, served on loopback, whose one field has the focus: a textarea,
// or a contenteditable element. The page reports the field's text after every change, and that
// report is what it holds.
class BrowserField : public WritableApplication {
public:
    enum class Field { textArea, contentEditable };

    explicit BrowserField(Field field);

    bool start() override;
    qint64 processIdentifier() const override { return m_browser->processIdentifier(); }
    QUrl pageAddress() const;
    QString textOnceItHolds(const QString& expected, X11TestKeys& keys) override;

private:
    bool takesKeys();
    // The text of the page's latest report; none before the first.
    std::optional<QString> lastReport() const;

    Field m_field;
    QTemporaryDir m_profile;
    FakeBackend m_server;
    std::unique_ptr<ThirdPartyApplication> m_browser;
};
