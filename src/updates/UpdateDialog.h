#pragma once

#include "updates/UpdateUserDriver.h"

#include <QDialog>
#include <QTextBrowser>

class QLabel;
class QPushButton;
class Workspace;

// The offer of a newer version: what it is, its release notes and the three answers. Closing the
// window counts as "Remind Me Later". Without the means to install (see the offer's reason), the
// reason takes the place of the question and Install Now is not offered.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    UpdateDialog(const UpdateUserDriver::Offer& offer, Workspace& workspace, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    QTextBrowser* notesView() const { return m_notes; }
    QLabel* reasonLabel() const { return m_reason; }
    QPushButton* installButton() const { return m_install; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* laterButton() const { return m_later; }

Q_SIGNALS:
    // Once per dialog.
    void answered(UpdateUserDriver::Choice choice);
    // The first time the user turns to the dialog.
    void attentionReceived();

protected:
    bool event(QEvent* event) override;
    void reject() override;

private:
    void answer(UpdateUserDriver::Choice choice);

    QLabel* m_message;
    QTextBrowser* m_notes;
    QLabel* m_reason;
    QPushButton* m_skip;
    QPushButton* m_later;
    QPushButton* m_install;
    bool m_hasAnswered = false;
    bool m_hadAttention = false;
};

// Release notes come from the feed: they are shown, but nothing they name is loaded (no images,
// no style sheets, no local files; a picture held in the notes themselves shows, within the bound
// of an answer's pictures) and their links open in the browser, never in the view. A link's title
// shows as written, never as markup.
class ReleaseNotesBrowser : public QTextBrowser {
    Q_OBJECT
public:
    ReleaseNotesBrowser(Workspace& workspace, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
