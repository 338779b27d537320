#pragma once

#include "platform/ShortcutText.h"

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class FooterMenuButton;
class HintPopupViewModel;
class Logger;
class QLabel;

// The row under the popup's input: the mode picker, the Magic Paste model picker and, at the
// far end, the generation status with its running dots or the note that answers are pasted
// without a preview. It reads everything from the view model and writes only through it.
class FooterSectionView : public QWidget {
    Q_OBJECT
public:
    static inline const QString restingDots = QStringLiteral("...");
    static inline const QString firstDots = QStringLiteral(".  ");
    static constexpr std::chrono::milliseconds dotInterval{300};
    static inline const QString previewOffText = QStringLiteral("preview answer: off");
    static inline const QString previewOffToolTip = QStringLiteral("Your answer will get pasted straight to the app.");
    static inline const QString noModelText = QStringLiteral("Select Model");
    static inline const QString modelToolTip = QStringLiteral("Select Magic Paste Model");

    // The popup's modes, in the picker's order.
    static const QStringList& modes();
    // A mode's symbol and the keys of the shortcut that opens the popup in it, as bound now
    // ("questionmark" and "Alt" for a mode it does not know, nothing for one whose shortcut has
    // no keys).
    static QString modeSymbol(const QString& mode);
    static QString modeHint(const QString& mode, const ShortcutText& shortcutText);
    // The dots after the next tick: ".  " → ".. " → "..." → ".  ", anything else → ".  ".
    static QString nextDots(const QString& dots);
    // What the status shows: the generation status with its dots running, else the preview note
    // when answers are not previewed, else nothing.
    static std::optional<QString> statusText(const std::optional<QString>& generationStatus, const QString& dots,
                                             bool isPreviewEnabled);

    FooterSectionView(HintPopupViewModel& viewModel, Logger& logger, ShortcutText shortcutText,
                      QWidget* parent = nullptr);

    FooterMenuButton* modePicker() const { return m_modePicker; }
    FooterMenuButton* modelPicker() const { return m_modelPicker; }
    QLabel* status() const { return m_status; }
    const QString& animatedDots() const { return m_animatedDots; }
    bool isDotAnimationRunning() const { return m_dotAnimationTimer.isActive(); }

private:
    void rebuildModeMenu();
    void rebuildModelMenu();
    void refresh();
    void turnsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    HintPopupViewModel& m_viewModel;
    Logger& m_logger;
    ShortcutText m_shortcutText;
    FooterMenuButton* m_modePicker;
    FooterMenuButton* m_modelPicker;
    QLabel* m_status;
    QString m_animatedDots = restingDots;
    QTimer m_dotAnimationTimer;
};
