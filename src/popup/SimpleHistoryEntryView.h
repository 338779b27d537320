#pragma once

#include <QWidget>

class Logger;
class Pasteboard;
class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QToolButton;

// One request and its response as two framed labels, with a button that copies the response; the
// button is at full strength under the pointer and faded otherwise. Main thread only.
class SimpleHistoryEntryView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal hoveredOpacity = 1.0;
    static constexpr qreal restingOpacity = 0.6;

    SimpleHistoryEntryView(const QString& request, const QString& response, Pasteboard& pasteboard, Logger& logger,
                           QWidget* parent = nullptr);

    QLabel* requestLabel() const { return m_requestLabel; }
    QLabel* responseLabel() const { return m_responseLabel; }
    QToolButton* copyButton() const { return m_copyButton; }
    // The copy button's current opacity (it fades between the two strengths).
    qreal copyButtonOpacity() const;

    // A flag the entry carries for whoever shows it; nothing here reads it.
    bool isPlaceholder = false;

    // Replaces the pasteboard's content with the response text.
    void copyResponse();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fadeCopyButton(qreal opacity);

    QLabel* m_requestLabel;
    QLabel* m_responseLabel;
    QToolButton* m_copyButton;
    QFrame* m_responseContainer;
    QFrame* m_requestContainer;
    QGraphicsOpacityEffect* m_copyButtonOpacity;
    QPropertyAnimation* m_copyButtonFade;
    Pasteboard& m_pasteboard;
    Logger& m_logger;
};
