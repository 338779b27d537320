#pragma once

#include "core/PersonaType.h"

#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>

class AuthFlowModel;
class ErrorLine;
class PersonaCardView;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The sign-in flow's persona page: three persona cards, a one-line description for Other (its room kept
// while another persona is chosen, so the page never changes height), Back and "Get Started".
class PersonaStepView : public QWidget {
    Q_OBJECT
public:
    PersonaStepView(AuthFlowModel& model, std::function<void()> onBack, std::function<void()> onSubmit,
                    QWidget* parent = nullptr);

    bool canSubmit() const;

    PersonaCardView* card(PersonaType persona) const;
    QPlainTextEdit* descriptionField() const { return m_description; }
    QWidget* descriptionSection() const { return m_section; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* submitButton() const { return m_submit; }
    ErrorLine* errorLine() const { return m_error; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepDescriptionOnOneLine();
    // Scrolls the page so that `widget` shows.
    void bringIntoView(QWidget* widget);
    void refresh();
    void fitDescriptionHeight();
    void turnSpinner();

    AuthFlowModel& m_model;
    QList<std::pair<PersonaType, PersonaCardView*>> m_cards;
    QWidget* m_section;
    QPlainTextEdit* m_description;
    ErrorLine* m_error;
    QPushButton* m_back;
    QPushButton* m_submit;
    QTimer m_spinner;
    int m_spinnerAngle = 0;
};
