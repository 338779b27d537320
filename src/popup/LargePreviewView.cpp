/*
 * Lays out and paints the preview panel. The constructor stacks a header over the one widget
 * makeContent chooses: a non-null picture first, then text, then a fixed line. panelSize adds the
 * same paddings to a picture's size before clamping it, so that the caller can size the panel
 * around the picture. The view does not close itself; the button only calls the action it was
 * given.
 */
#include "LargePreviewView.h"

#include "LargePreviewContent.h"
#include "PopupTint.h"
#include "ui/Symbol.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 16;
constexpr int kSpacing = 10;
constexpr int kCloseButtonSize = 20;
constexpr int kHeaderHeight = kCloseButtonSize;
constexpr qreal kPanelRadius = 12;
constexpr qreal kContentRadius = 8;

// The picture scaled to fit its place, keeping its proportions, with rounded corners.
class FittedImage : public QWidget {
public:
    explicit FittedImage(QImage image, QWidget* parent)
        : QWidget(parent)
        , m_image(std::move(image))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Small pictures are enlarged as well. A 1600 by 800 picture in an 800 by 600 widget
        // becomes 800 by 400 and starts at y 100.
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath corners;
        corners.addRoundedRect(target, kContentRadius, kContentRadius);
        // The clip leaves the corners unpainted, so the drop shadow follows the rounded shape.
        painter.setClipPath(corners);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

} // namespace

LargePreviewView::LargePreviewView(std::optional<QImage> image, std::optional<QString> text, QString filename,
                                   std::function<void()> closeAction, bool translucent, QWidget* parent)
    : QWidget(parent)
    , m_filename(std::move(filename))
    , m_closeAction(std::move(closeAction))
    , m_translucent(translucent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, kPadding, 0, kPadding);
    stack->setSpacing(kSpacing);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(kPadding, 0, kPadding, 0);
    auto* heading = new QLabel(title, this);
    QFont headline = heading->font();
    headline.setWeight(QFont::DemiBold);
    heading->setFont(headline);
    heading->setTextFormat(Qt::PlainText);
    header->addWidget(heading);
    header->addStretch(1);
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    close->setIcon(Symbol::icon(QStringLiteral("xmark.circle.fill"), PopupTint::secondary(this)));
    close->setIconSize(QSize(kCloseButtonSize, kCloseButtonSize));
    close->setFixedSize(kCloseButtonSize, kCloseButtonSize);
    close->setCursor(Qt::PointingHandCursor);
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_closeAction) {
            m_closeAction();
        }
    });
    m_closeButton = close;
    header->addWidget(close);
    stack->addLayout(header);

    auto* content = new QHBoxLayout();
    content->setContentsMargins(kPadding, 0, kPadding, 0);
    content->addWidget(makeContent(image, text));
    // The stretch of 1 gives the content all the height the header does not need.
    stack->addLayout(content, 1);
}

QWidget* LargePreviewView::makeContent(const std::optional<QImage>& image, const std::optional<QString>& text)
{
    // A null image falls through to the text, so FittedImage has a real size to scale.
    if (image && !image->isNull()) {
        auto* picture = new FittedImage(*image, this);
        auto* shadow = new QGraphicsDropShadowEffect(picture);
        shadow->setColor(QColor(0, 0, 0, qRound(0.33 * 255)));
        shadow->setBlurRadius(10);
        shadow->setOffset(0, 0);
        picture->setGraphicsEffect(shadow);
        return picture;
    }
    if (text) {
        auto* view = new QPlainTextEdit(this);
        view->setReadOnly(true);
        view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        view->setFrameShape(QFrame::NoFrame);
        // Error lines arrive as text too; they hold no line break and get the general font.
        view->setFont(LargePreviewContent::hasLineBreak(*text) ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        view->document()->setDocumentMargin(kPadding);
        QColor background = palette().color(QPalette::Base);
        background.setAlphaF(0.8);
        // The alpha of 0.8 goes into the colour as the leading CC of #AARRGGBB, a form style
        // sheets read.
        view->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border-radius: %2px; }")
                                .arg(background.name(QColor::HexArgb))
                                .arg(int(kContentRadius)));
        // Set as plain text, so markup in a capture shows literally.
        view->setPlainText(*text);
        m_textView = view;
        return view;
    }
    // Reached when a picture failed to load, since that leaves both values empty.
    auto* nothing = new QLabel(noContentText, this);
    nothing->setTextFormat(Qt::PlainText);
    nothing->setAlignment(Qt::AlignCenter);
    PopupTint::setTextColour(nothing, PopupTint::secondary(this));
    nothing->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    return nothing;
}

QSize LargePreviewView::panelSize(std::optional<QSize> imageSize, QSize available)
{
    // The chrome comes to 32 wide and 62 high: 32 of padding, 20 of header and 10 of spacing.
    const QSize chrome(2 * kPadding, 2 * kPadding + kHeaderHeight + kSpacing);
    const QSize wanted = imageSize ? *imageSize + chrome : minimumFrame;
    // The order matters: the screen comes last and so wins over both limits. A 3000 by 2000
    // picture wants 3032 by 2062, is cut to 1600 by 1400, and ends at 1600 by 1040 on a free area
    // of 1920 by 1040. A 200 by 100 picture gets 1000 by 600.
    return wanted.expandedTo(minimumFrame).boundedTo(maximumFrame).boundedTo(available);
}

void LargePreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background = palette().color(QPalette::Window);
    if (!m_translucent) {
        // Without a compositor the corners could not show through: the panel stays square.
        painter.fillRect(rect(), background);
        return;
    }
    // The corners outside the path stay transparent, which relies on the window's translucent
    // background attribute being set along with this flag.
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);
    painter.fillPath(panel, background);
}
