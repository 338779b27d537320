#include "popup/PopupBanner.h"

#include "core/Logger.h"
#include "paste/SpellbookIcon.h"
#include "platform/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

PopupBanner::PopupBanner(const QColor& color, Workspace& workspace, ResourceManager& resources, Logger& logger,
                         QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_logger(logger)
    , m_label(new QLabel)
{
    setObjectName(QStringLiteral("banner"));
    setAttribute(Qt::WA_StyledBackground);
    QColor band = color;
    band.setAlphaF(0.1);
    setStyleSheet(QStringLiteral("#banner { background: %1; border-radius: 4px; } QLabel { color: %2; }")
                      .arg(band.name(QColor::HexArgb), color.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 0);
    auto* icon = new QLabel;
    icon->setPixmap(SpellbookIcon::pixmap(resources, QStringLiteral("popup/exclamationmark.triangle.fill"), color, 12,
                                          devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    QFont caption = m_label->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_label->setFont(caption);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
    m_label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_label->setOpenExternalLinks(false);
    connect(m_label, &QLabel::linkActivated, this, [this](const QString& link) {
        const QUrl url(link);
        if (!Workspace::isOpenableUrl(url) || !m_workspace.openUrl(url)) {
            QLOG(m_logger, LogLevel::warning, "banner", QStringLiteral("Link not opened: ") + link);
        }
    });
    layout->addWidget(m_label, 1);
    hide();
}

void PopupBanner::setMessage(const std::optional<QString>& markdown)
{
    if (!markdown) {
        m_label->clear();
        hide();
        return;
    }
    m_label->setText(messageHtml(*markdown));
    show();
}

QString PopupBanner::text() const
{
    return QTextDocumentFragment::fromHtml(m_label->text()).toPlainText();
}

QString PopupBanner::messageHtml(const QString& markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    // An image would be fetched by the label: it is dropped, its place left empty.
    QList<std::pair<int, int>> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isImageFormat()) {
                images.append({fragment.fragment().position(), fragment.fragment().length()});
            }
        }
    }
    for (auto image = images.crbegin(); image != images.crend(); ++image) {
        QTextCursor cursor(&document);
        cursor.setPosition(image->first);
        cursor.setPosition(image->first + image->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return document.toHtml();
}
