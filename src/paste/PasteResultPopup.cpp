/*
 * Builds the widgets of two windows: the list of waiting paste results and the panel that shows
 * one result in full. For the list, createListPopup fixes the window's size from the number of
 * entries, addMainStackView puts a scrolling column into it, createRowView and addRow fill that
 * column, and positionListPopup moves the window to its corner and shows it. The height is
 * computed before any row exists, so listPopupHeight and addRow must count spacing alike.
 * createDetailPanel does its work in one call but leaves placing and showing to the caller. Clicks
 * leave through the callbacks passed in.
 */
#include "PasteResultPopup.h"

#include "DetailPanel.h"
#include "DetailPreview.h"
#include "HoverableRowView.h"
#include "PasteKey.h"
#include "PasteQueue.h"
#include "PasteRowModel.h"
#include "ShortcutHandlingPanel.h"
#include "TailElidedLabel.h"
#include "core/Logger.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The palette is read on each call, so widgets built after a theme change get the new colours
// while existing ones keep theirs. The Active group as default keeps the colours independent of
// whether the application has focus.
QColor paletteColor(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active)
{
    return QApplication::palette().color(group, role);
}

QColor secondaryLabelColor()
{
    return paletteColor(QPalette::PlaceholderText);
}

// Sizes are in pixels: the layout's measures are pixels too.
QFont systemFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    // QLabel guesses the format by default and would render text that looks like HTML as rich
    // text; application names come from outside and have to appear literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A borderless button with a rounded coloured background.
QPushButton* rowButton(const QString& title, const QColor& background, const QColor& tint)
{
    auto* button = new QPushButton(title);
    button->setFont(systemFont(12, QFont::Medium));
    button->setFlat(true);
    button->setCursor(Qt::ArrowCursor);
    // A click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    // HexArgb keeps the alpha channel in the style sheet. The plain colour name would drop it, and
    // the processing button's background, with an alpha of 0.1, would turn opaque.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; "
                                         "border-radius: 4px; padding: 3px 8px; }")
                              .arg(background.name(QColor::HexArgb), tint.name(QColor::HexArgb)));
    return button;
}

QFrame* separator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // listPopupHeight counts exactly one pixel per separator, so the two have to change together.
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    // A frame with the Plain shadow draws its line in the WindowText colour, so that role is the
    // one to change.
    palette.setColor(QPalette::WindowText, paletteColor(QPalette::Mid));
    line->setPalette(palette);
    return line;
}

QWidget* imagePreview(const DetailPreview& preview, Logger& logger)
{
    QLOG(logger, LogLevel::debug, "createDetailPanel(data:key:target:closeAction:copyAction:)",
         QStringLiteral("🖼️ Image size: %1x%2").arg(preview.image.width()).arg(preview.image.height()));
    auto* view = new QLabel;
    // Scaling keeps the proportions, so the picture fits inside shownSize and may be smaller than
    // it in one direction; the label still takes the full shown height and aligns the picture
    // left.
    view->setPixmap(
        QPixmap::fromImage(preview.image.scaled(preview.shownSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    view->setFixedHeight(preview.shownSize.height());
    view->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QLOG(logger, LogLevel::debug, "createDetailPanel(data:key:target:closeAction:copyAction:)",
         QStringLiteral("🖼️ Created previewView (ImageView) for image content."));
    return view;
}

QWidget* textPreview(const QString& text, Logger& logger)
{
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(systemFont(12));
    view->setPlainText(text);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // QPlainTextEdit wraps lines at the widget's width by default, so long text grows downwards
    // and only the vertical bar is needed.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // The document's default margin would add height that the measurement below does not get to
    // see, as it receives just the text and the font.
    view->document()->setDocumentMargin(0);
    // Measured with the view's own font, so setFont must have run before this line.
    const qreal textHeight = DetailPreview::laidOutTextHeight(text, view->font());
    QLOG(logger, LogLevel::debug, "createDetailPanel(data:key:target:closeAction:copyAction:)",
         QStringLiteral("📏 Calculated text view height: %1").arg(textHeight));
    const int height = DetailPreview::textPreviewHeight(textHeight);
    view->setFixedHeight(height);
    QLOG(
        logger, LogLevel::debug, "createDetailPanel(data:key:target:closeAction:copyAction:)",
        QStringLiteral("📏 Final scroll view height constraint: %1 (Max: %2)").arg(height).arg(QStringLiteral("600.0")));
    QLOG(logger, LogLevel::debug, "createDetailPanel(data:key:target:closeAction:copyAction:)",
         QStringLiteral("📄 Created previewView (ScrollView) for text content."));
    return view;
}

} // namespace

QColor PasteResultPopup::panelBackgroundColor()
{
    return withAlpha(paletteColor(QPalette::Window), 0.95);
}

QColor PasteResultPopup::rowHoverColor()
{
    return withAlpha(paletteColor(QPalette::Highlight), 0.15);
}

QColor PasteResultPopup::primaryButtonColor()
{
    return paletteColor(QPalette::Highlight);
}

QColor PasteResultPopup::secondaryButtonColor()
{
    return paletteColor(QPalette::Button);
}

QColor PasteResultPopup::processingButtonColor()
{
    return withAlpha(paletteColor(QPalette::WindowText), 0.1);
}

// Counts what addRow really lays out: the rows, a separator with its spacing between each two, and
// the padding above and below. Three visible rows with a rowSpacing of 8 give 3 * rowHeight + 16 +
// 2 + 2 * contentPadding. An empty queue still gets the height of one row, and beyond
// maxVisibleRows the height stops growing and the list scrolls.
int PasteResultPopup::listPopupHeight(qsizetype entryCount)
{
    const int rows = int(std::clamp<qsizetype>(entryCount, 1, maxVisibleRows));
    const int separators = rows - 1;
    return rowHeight * rows + rowSpacing * separators + 1 * separators + 2 * contentPadding;
}

// Returns a panel without parent, contents or position, and not yet shown; the caller takes it
// over. Its size is fixed here from the current entry count, so a list with a different number of
// rows needs a new panel.
ShortcutHandlingPanel* PasteResultPopup::createListPopup(const PasteQueue& savedPasteResults,
                                                         WindowSystem& windowSystem, Logger& logger)
{
    const int height = listPopupHeight(savedPasteResults.size());
    auto* panel = new ShortcutHandlingPanel(logger);
    panel->setFixedSize(listWidth, height);
    panel->setRoundedBackground(panelBackgroundColor(), panelCornerRadius, windowSystem.hasCompositor());
    QLOG(logger, LogLevel::debug, "createListPopup(savedPasteResults:)",
         QStringLiteral("✨ Creating new popup window with height %1.").arg(height));
    return panel;
}

// Returns the inner column that rows are added to, not the popup's own layout. All widgets made
// here end up as children of the popup and are deleted with it. A widget takes only one layout, so
// this is to be called once per popup.
QVBoxLayout* PasteResultPopup::addMainStackView(ShortcutHandlingPanel* popup, const std::optional<QString>&)
{
    auto* outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport, so rows fill the list; otherwise the
    // content would keep the width of its size hint.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The selector reaches through the viewport to the content widget; if either painted its own
    // background, it would cover the panel's rounded one.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    // Rows are always parted by a separator with half the row spacing on each side (addRow).
    stack->setSpacing(0);
    stack->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    // Keeps the rows together at the top when they need less height than the panel has, instead of
    // spreading them out.
    stack->setAlignment(Qt::AlignTop);
    // QScrollArea wants the content's layout in place before setWidget, which is why the stack is
    // created first.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return stack;
}

// Builds one row from left to right: icon, title, hint, paste button, cancel button. The texts and
// the state of the paste button come from PasteRowModel; the row itself only turns them into
// widgets. Hover and click actions are not set here.
HoverableRowView* PasteResultPopup::createRowView(const QString& key, const PasteData& data,
                                                  const std::optional<QString>& selectedKey, int index,
                                                  WindowSystem& windowSystem, Logger& logger,
                                                  std::function<void(const QString&)> pasteAction,
                                                  std::function<void(const QString&)> cancelAction)
{
    const PasteRowModel model = PasteRowModel::make(data, index);

    auto* row = new HoverableRowView(logger);
    row->setObjectName(key);
    row->setHoverBackgroundColor(rowHoverColor());
    row->setDefaultBackgroundColor(Qt::transparent);
    row->setForceHighlight(selectedKey && *selectedKey == key);
    row->setFixedHeight(rowHeight);

    auto* content = new QHBoxLayout(row);
    content->setSpacing(8);
    content->setContentsMargins(3, 4, 3, 4);

    const QColor label = paletteColor(QPalette::WindowText);
    const QIcon icon = data.targetApp ? windowSystem.applicationIcon(*data.targetApp) : QIcon();
    // Without a target application or an icon no placeholder is added, so the title moves to the
    // left edge of that row.
    if (!icon.isNull()) {
        auto* iconView = new QLabel;
        iconView->setPixmap(icon.pixmap(20, 20));
        iconView->setFixedSize(20, 20);
        content->addWidget(iconView);
    }
    // The hint gives way first, then the title; the buttons never do.
    auto* title = new TailElidedLabel(model.title);
    title->setFont(systemFont(13));
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    content->addWidget(title);
    content->addWidget(plainLabel(QStringLiteral("| 🪄:"), systemFont(13), secondaryLabelColor()));
    auto* hint = new TailElidedLabel(model.hint);
    hint->setFont(systemFont(13));
    // Ignored takes the hint's wanted width out of the calculation, and the stretch of 1 hands it
    // whatever is left over. A long hint therefore cannot widen the row, and a short one still
    // pushes the buttons to the right edge.
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    content->addWidget(hint, 1);

    QPushButton* paste = nullptr;
    // The style only picks the colours. Each one must assign a button, because the pointer is used
    // right after the switch.
    switch (model.pasteStyle) {
    case PasteRowModel::PasteStyle::primary:
        paste = rowButton(model.pasteTitle, primaryButtonColor(), Qt::white);
        break;
    case PasteRowModel::PasteStyle::secondary:
        paste = rowButton(model.pasteTitle, secondaryButtonColor(), label);
        break;
    case PasteRowModel::PasteStyle::processing:
        paste = rowButton(model.pasteTitle, processingButtonColor(), secondaryLabelColor());
        break;
    }
    paste->setObjectName(QStringLiteral("paste"));
    // A disabled button emits no clicked signal, so pasteAction cannot run from it while the model
    // forbids pasting.
    paste->setEnabled(model.pasteEnabled);
    // The key and the action are captured by value because the parameters are gone by the time of
    // a click. With the row as context, the connection ends when the row is destroyed.
    QObject::connect(paste, &QPushButton::clicked, row, [key, pasteAction] { pasteAction(key); });
    QPushButton* cancel = rowButton(QStringLiteral("✕"), secondaryButtonColor(), secondaryLabelColor());
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(cancel, &QPushButton::clicked, row, [key, cancelAction] { cancelAction(key); });
    content->addWidget(paste);
    content->addWidget(cancel);
    return row;
}

// The index counts from zero, and the last row gets no separator: with a count of 3, rows 0 and 1
// add one and row 2 does not, which makes the rows - 1 separators of listPopupHeight. rowSpacing
// should be even, since halving an odd value loses a pixel at each separator.
void PasteResultPopup::addRow(HoverableRowView* row, QVBoxLayout* stack, int index, qsizetype count)
{
    stack->addWidget(row);
    if (index < count - 1) {
        // 4 + 1 + 4 between two rows, as the panel's height counts them.
        stack->addSpacing(rowSpacing / 2);
        stack->addWidget(separator());
        stack->addSpacing(rowSpacing / 2);
    }
}

void PasteResultPopup::positionListPopup(ShortcutHandlingPanel* popup, WindowSystem& windowSystem)
{
    // The frame's own x is added because a screen need not start at 0: a frame at x 1920 that is
    // 1920 wide has its right edge at 3840, from which the list's width and the margin are taken.
    // With no frame the popup is shown without being moved.
    if (const std::optional<QRect> frame = windowSystem.mainScreenVisibleFrame()) {
        popup->move(frame->x() + frame->width() - listWidth - screenMargin, frame->y() + screenMargin);
    }
    // Forces the native window into existence, so that the two settings below reach it before it
    // is first shown.
    popup->winId();
    windowSystem.setShownOnAllDesktops(popup->winId());
    windowSystem.setShownInTaskbar(popup->winId(), false);
    popup->show();
}

// Assembles the header, window title, preview and copy button from top to bottom, and returns the
// panel unplaced and not yet shown. htmlView may be empty; HTML results then appear as text.
DetailPanel* PasteResultPopup::createDetailPanel(const PasteData& data, const QString& key,
                                                 const HtmlViewFactory& htmlView, Logger& logger,
                                                 std::function<void()> closeAction,
                                                 std::function<void(const QString&)> copyAction)
{
    auto* panel = new DetailPanel;
    QVBoxLayout* stack = panel->stack();
    const int innerWidth = detailWidth - 2 * contentPadding;

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Falls back when there is no application and also when there is one without a name; the order
    // of the checks keeps the empty optional from being read.
    const QString appName = data.targetApp && data.targetApp->localizedName ? *data.targetApp->localizedName
                                                                            : QStringLiteral("Unknown Application");
    QLabel* name = plainLabel(appName, systemFont(13, QFont::DemiBold), paletteColor(QPalette::WindowText));
    name->setObjectName(QStringLiteral("applicationName"));
    header->addWidget(name);
    header->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("close"));
    close->setFlat(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setFont(systemFont(14));
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; padding: 0 4px; }")
                             .arg(secondaryLabelColor().name(QColor::HexArgb)));
    QObject::connect(close, &QPushButton::clicked, panel, [closeAction] { closeAction(); });
    header->addWidget(close);
    stack->addLayout(header);
    stack->addSpacing(detailSpacing);

    // Only this exact lower-case value is replaced; any other title, also one spelled with a
    // capital, is shown as it is.
    const QString title =
        data.titlePart == QStringLiteral("unknown") ? QStringLiteral("Unknown Window") : data.titlePart;
    auto* windowTitle = new TailElidedLabel(title);
    windowTitle->setObjectName(QStringLiteral("windowTitle"));
    windowTitle->setFont(systemFont(12));
    QPalette titlePalette = windowTitle->palette();
    titlePalette.setColor(QPalette::WindowText, secondaryLabelColor());
    windowTitle->setPalette(titlePalette);
    windowTitle->setFixedWidth(innerWidth);
    stack->addWidget(windowTitle);
    // The multiplication runs first: a spacing of 8 gives 24 / 2 = 12, whereas 3 / 2 by itself
    // would be 1 in integers.
    stack->addSpacing(detailSpacing * 3 / 2);
    stack->addWidget(separator());
    stack->addSpacing(detailSpacing);

    QWidget* preview = nullptr;
    const DetailPreview kind = DetailPreview::make(data.content);
    switch (kind.kind) {
    case DetailPreview::Kind::image:
        preview = imagePreview(kind, logger);
        break;
    case DetailPreview::Kind::invalidImage:
        preview = plainLabel(QStringLiteral("Invalid Image Data"), systemFont(12), secondaryLabelColor());
        QLOG(logger, LogLevel::warning, "createDetailPanel(data:key:target:closeAction:copyAction:)",
             QStringLiteral("⚠️ Created previewView (Error Label) due to invalid image data."));
        break;
    case DetailPreview::Kind::html:
        // The factory may be missing or return null. In both cases the break below is skipped and
        // the content is shown as plain text, markup included.
        preview = htmlView ? htmlView(kind.markup) : nullptr;
        if (preview) {
            preview->setMinimumHeight(50);
            preview->setMaximumHeight(maxPreviewHeight);
            preview->setFixedHeight(300);
            QLOG(logger, LogLevel::debug, "createDetailPanel(data:key:target:closeAction:copyAction:)",
                 QStringLiteral("🌐 Created previewView (HTML via WKWebView) for HTML content."));
            break;
        }
        preview = textPreview(data.content.value, logger);
        break;
    case DetailPreview::Kind::text:
        preview = textPreview(data.content.value, logger);
        break;
    }
    // Every kind has set a preview by now, as the HTML case falls back to text; a new kind must do
    // the same or this dereferences null.
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedWidth(innerWidth);
    QLOG(logger, LogLevel::debug, "createDetailPanel(data:key:target:closeAction:copyAction:)",
         QStringLiteral("➕ Adding previewView (%1) to detailStackView.")
             .arg(QString::fromLatin1(preview->metaObject()->className())));
    stack->addWidget(preview);
    panel->setPreview(preview);
    stack->addSpacing(10);
    // The stretch adds nothing to the size hint used below; it only takes up spare height, so the
    // copy button stays at the bottom.
    stack->addStretch(1);

    auto* copy = new QPushButton(QStringLiteral("Copy to Clipboard"));
    copy->setObjectName(QStringLiteral("copy"));
    copy->setFont(systemFont(12));
    copy->setFocusPolicy(Qt::NoFocus);
    // The key travels back to the manager, which uses it when it has no current key of its own.
    QObject::connect(copy, &QPushButton::clicked, panel, [key, copyAction] { copyAction(key); });
    stack->addWidget(copy, 0, Qt::AlignLeft);

    panel->setFixedWidth(detailWidth);
    // Has to come last: the height is that of everything in the stack at this moment, and anything
    // added later would have to squeeze into it.
    panel->setFixedHeight(stack->sizeHint().height());
    return panel;
}
