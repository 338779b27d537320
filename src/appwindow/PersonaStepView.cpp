/*
 * Shows the persona cards, the text box for Other and the two buttons, with AuthFlowModel holding
 * the state. Clicks and typing write to the model, whose changed signal runs refresh(), and that
 * sets the cards, the error line and the submit button from the model. Line breaks are kept out of
 * the box in two ways: eventFilter() holds back Return, and keepDescriptionOnOneLine() flattens
 * pasted text. While the model is submitting, a timer turns an arc on the submit button.
 */
#include "PersonaStepView.h"

#include "AuthFlowModel.h"
#include "ErrorLine.h"
#include "PersonaCardView.h"
#include "ui/AppStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct PersonaCard {
    PersonaType persona;
    const char* title;
    const char* description;
    const char* icon;
};

// The cards appear in this order. A persona without an entry has no card, and card() returns null
// for it.
const PersonaCard personaCards[] = {
    {PersonaType::sales, "Sales", "Generate prospecting emails, follow-ups, and proposals",
     "chart.line.uptrend.xyaxis"},
    {PersonaType::businessOwner, "Business Owner",
     "Create strategic content, manage communications, and streamline operations", "building.2"},
    {PersonaType::other, "Other", "Tell us more about your specific needs", "person.crop.circle.badge.questionmark"},
};

// Bounds of the box's height in lines of text; longer text scrolls inside the box.
constexpr int kMinimumLines = 3;
constexpr int kMaximumLines = 6;

} // namespace

PersonaStepView::PersonaStepView(AuthFlowModel& model, std::function<void()> onBack, std::function<void()> onSubmit,
                                 QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_section(new QWidget)
    , m_description(new QPlainTextEdit)
    , m_error(new ErrorLine)
    , m_back(new QPushButton(QStringLiteral("Back")))
    , m_submit(new QPushButton)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);

    auto* choice = new QVBoxLayout;
    choice->setSpacing(16);
    choice->addWidget(AppStyle::label(QStringLiteral("What describes you best?"), AppStyle::TextStyle::headline));
    for (const PersonaCard& entry : personaCards) {
        auto* card = new PersonaCardView(QString::fromUtf8(entry.title), QString::fromUtf8(entry.description),
                                         QString::fromUtf8(entry.icon));
        connect(card, &PersonaCardView::clicked, this, [this, persona = entry.persona] {
            // The model comes first: its changed signal lets refresh() show and enable the box,
            // and a disabled box would not take the focus below.
            m_model.setSelectedPersona(persona);
            // Other asks for words: the typing goes where they are wanted, in sight.
            if (persona == PersonaType::other) {
                m_description->setFocus(Qt::OtherFocusReason);
                bringIntoView(m_section);
            }
        });
        m_cards.append({entry.persona, card});
        choice->addWidget(card);
    }

    auto* section = new QVBoxLayout(m_section);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    QLabel* prompt = AppStyle::label(QStringLiteral("Describe your role or how you plan to use Quorbelle"),
                                     AppStyle::TextStyle::subheadline);
    QFont promptFont = AppStyle::font(AppStyle::TextStyle::subheadline);
    promptFont.setWeight(QFont::Medium);
    prompt->setFont(promptFont);
    section->addWidget(prompt);
    m_description->setPlaceholderText(QStringLiteral("e.g., Marketing manager, Content creator, Student..."));
    m_description->setFont(AppStyle::font(AppStyle::TextStyle::body));
    // Filled in before textChanged is connected, so the stored text is not written back to the
    // model.
    m_description->setPlainText(model.customPersonaDescription());
    // A description is one line, with no use for tab characters: Tab moves on, to the button that
    // submits it, and Return submits it as on the rest of the page.
    m_description->setTabChangesFocus(true);
    m_description->installEventFilter(this);
    section->addWidget(m_description);
    // Hidden for the other personas, yet keeping its room.
    QSizePolicy keepRoom = m_section->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_section->setSizePolicy(keepRoom);
    choice->addWidget(m_section);
    page->addLayout(choice);

    page->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    AppStyle::makeLargeButton(m_back, false);
    AppStyle::makeLargeButton(m_submit, true);
    m_submit->setFont(AppStyle::font(AppStyle::TextStyle::headline));
    buttons->addWidget(m_back);
    buttons->addWidget(m_submit, 1);
    page->addLayout(buttons);

    // As the page reads: the box, then Back and "Get Started" from left to right.
    QWidget::setTabOrder(m_description, m_back);
    QWidget::setTabOrder(m_back, m_submit);

    // Flattening the text sets it anew and so runs this handler again, nested, with the final
    // text. The comparison then spares the outer run a second write when the model already holds
    // that text.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        keepDescriptionOnOneLine();
        fitDescriptionHeight();
        if (m_description->toPlainText() != m_model.customPersonaDescription()) {
            m_model.setCustomPersonaDescription(m_description->toPlainText());
        }
    });
    // Both callbacks have to be set, since calling an empty std::function throws.
    connect(m_back, &QPushButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    connect(m_submit, &QPushButton::clicked, this, [onSubmit = std::move(onSubmit)] { onSubmit(); });
    connect(&model, &AuthFlowModel::changed, this, &PersonaStepView::refresh);
    m_spinner.setInterval(80);
    connect(&m_spinner, &QTimer::timeout, this, &PersonaStepView::turnSpinner);
    // Nothing has signalled yet, so the height and the first state are set by hand.
    fitDescriptionHeight();
    refresh();
}

void PersonaStepView::bringIntoView(QWidget* widget)
{
    // On a small screen the page scrolls: the box may be below its fold. Its section keeps its room
    // while hidden, so its place is known at once; the box's own is laid out only later.
    for (QWidget* holder = parentWidget(); holder != nullptr; holder = holder->parentWidget()) {
        // Only the nearest scroll area moves; a step that sits in none stays as it is.
        if (auto* scroll = qobject_cast<QScrollArea*>(holder)) {
            scroll->ensureWidgetVisible(widget);
            return;
        }
    }
}

bool PersonaStepView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_description && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Passed on to the page, whose Return presses "Get Started"; the box never sees it.
            event->ignore();
            // Returning true keeps the key from the box, and ignore() leaves it unaccepted, which
            // makes Qt offer it to the parent widget. Without ignore() the key press would end
            // here.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PersonaStepView::keepDescriptionOnOneLine()
{
    // Line breaks that came in with a paste become spaces, the caret staying where it was.
    const QString text = m_description->toPlainText();
    // This also ends the recursion: setPlainText() below signals textChanged, and the nested call
    // finds no line break left.
    if (!text.contains(QLatin1Char('\n'))) {
        return;
    }
    // Read before setPlainText(), which moves the caret to the start. One character replaces one,
    // so positions hold: in "ab\ncd" a caret at 4 stands between c and d, and so it does in "ab
    // cd".
    const int caret = m_description->textCursor().position();
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_description->setPlainText(oneLine);
    QTextCursor cursor = m_description->textCursor();
    cursor.setPosition(std::min(caret, int(oneLine.size())));
    m_description->setTextCursor(cursor);
}

bool PersonaStepView::canSubmit() const
{
    // Asks with the model's values, not the box's text, so typing reaches the button only by way
    // of the model.
    return AuthFlowModel::canSubmit(m_model.selectedPersona(), m_model.customPersonaDescription());
}

PersonaCardView* PersonaStepView::card(PersonaType persona) const
{
    for (const auto& [cardPersona, card] : m_cards) {
        if (cardPersona == persona) {
            return card;
        }
    }
    return nullptr;
}

void PersonaStepView::refresh()
{
    for (const auto& [persona, card] : m_cards) {
        card->setSelected(m_model.selectedPersona() == persona);
    }
    const bool other = m_model.selectedPersona() == PersonaType::other;
    // Choosing another persona hides the box but does not clear it, so its text is there again
    // when Other is chosen. Nor is the model's description copied back: after construction, text
    // goes only from the box to the model.
    m_section->setVisible(other);
    m_description->setEnabled(other);
    m_error->display(m_model.errorMessage(), m_model.showingError());

    const bool submitting = m_model.isSubmitting();
    // Disabled during a submission, so that a second press cannot start another.
    m_submit->setEnabled(!submitting && canSubmit());
    m_submit->setText(submitting ? QStringLiteral("Setting up...") : QStringLiteral("Get Started"));
    // refresh() can run several times during one submission; testing the timer starts it once. The
    // first arc is drawn at once instead of after 80 ms, and the icon is cleared at the end, or
    // the last arc would stay beside "Get Started".
    if (submitting && !m_spinner.isActive()) {
        m_spinner.start();
        turnSpinner();
    } else if (!submitting && m_spinner.isActive()) {
        m_spinner.stop();
        m_submit->setIcon(QIcon());
    }
}

void PersonaStepView::fitDescriptionHeight()
{
    const QFontMetrics metrics(m_description->font());
    // A plain text document gives its height in lines, not pixels. One line is raised to 3, 4 stay
    // 4 and 9 are cut to 6. With a line spacing of 17, a frame of 1 and a margin of 4, four lines
    // make 4 * 17 + 2 * (1 + 4) = 78.
    const int lines = std::clamp(int(m_description->document()->size().height()), kMinimumLines, kMaximumLines);
    const int frame = 2 * (m_description->frameWidth() + int(m_description->document()->documentMargin()));
    m_description->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

void PersonaStepView::turnSpinner()
{
    // A small arc that turns while the sign-up runs.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: at a ratio of 2 it is 28 by 28 but is still drawn on as 14 by 14,
    // which keeps the arc sharp.
    QPixmap frame(QSize(14, 14) * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_submit->palette().color(QPalette::ButtonText), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise, so the minus sign makes the arc
    // turn clockwise. It spans 270 degrees and leaves a quarter open.
    painter.drawArc(QRectF(2, 2, 10, 10), -m_spinnerAngle * 16, 270 * 16);
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    // Twelve steps of 30 degrees make a turn, 960 ms at 80 ms a step; 330 is followed by 0.
    m_spinnerAngle = (m_spinnerAngle + 30) % 360;
    m_submit->setIcon(QIcon(frame));
}
