#pragma once

#include <QWidget>
#include <functional>

class AuthFlowModel;
class ErrorLine;
class QLineEdit;
class QPushButton;

// The sign-in flow's e-mail page. "Continue" is enabled once the field holds anything, a blank
// included; Return always tries.
class EmailStepView : public QWidget {
    Q_OBJECT
public:
    EmailStepView(AuthFlowModel& model, std::function<void()> onNext, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* continueButton() const { return m_continue; }
    ErrorLine* errorLine() const { return m_error; }

private:
    void refresh();

    AuthFlowModel& m_model;
    QLineEdit* m_field;
    ErrorLine* m_error;
    QPushButton* m_continue;
};
