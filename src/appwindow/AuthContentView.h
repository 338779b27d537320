#pragma once

#include "AuthFlowModel.h"

#include <QWidget>
#include <memory>

class DialogKeys;
class PageScroll;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The sign-in flow as the main window shows it until sign-up is complete: a header and the page of
// the flow's step, each page fading in. A new view starts a new flow at its first page. Return
// presses the focused button, or else the page's default one.
class AuthContentView : public QWidget {
    Q_OBJECT
public:
    explicit AuthContentView(std::shared_ptr<AuthFlowModel> model, QWidget* parent = nullptr);

    AuthFlowModel& model() const { return *m_model; }
    // The page of the current step (an empty space between pages).
    QWidget* stepPage() const { return m_page; }

private:
    void showStep(AuthStep step);
    // The button Return presses on `page` when no button has the focus.
    static QPushButton* defaultButton(QWidget* page);

    std::shared_ptr<AuthFlowModel> m_model;
    QWidget* m_header;
    QLabel* m_subtitle;
    QVBoxLayout* m_stepArea;
    DialogKeys* m_dialogKeys;
    QWidget* m_page = nullptr;
};
