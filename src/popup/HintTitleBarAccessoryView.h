#pragma once

#include "popup/HintPopupSnapshot.h"

#include <QColor>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class HintPopupViewModel;
class QLabel;
class QMenu;
class QToolButton;
class Workspace;

// The row of small buttons in the popup's title bar: bring back the previous conversation, start
// a new thread, dock the popup at the right edge, and a menu of display options, followed by the
// product name. It follows the view model; the previous conversation, which nothing announces, is
// looked at again on every refresh.
class HintTitleBarAccessoryView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Workspace& workspace;
        // The conversation the controller kept when it last closed the popup with turns.
        std::function<std::optional<HintPopupSnapshot>()> lastSnapshot;
        // Docks the popup, or undocks it (the controller's toggle, with animation).
        std::function<void()> toggleSnapRightEdge;
        std::function<QString()> deviceId;
        QUrl webappURL;
    };

    static inline const QString showMagicClipboardItem = QStringLiteral("Show Magic Clipboard");
    static inline const QString showSpellsItem = QStringLiteral("Show Spells");
    static inline const QString manageExtensionsItem = QStringLiteral("Manage Extensions");
    static inline const QString showPreviewItem = QStringLiteral("Show Preview Before Paste");

    struct RestoreButton {
        bool visible;
        bool enabled;
        bool blue;
        QString toolTip;
        bool operator==(const RestoreButton&) const = default;
    };
    static RestoreButton restoreButtonState(bool hasSnapshot, bool isShowingLastPaste, bool hovered);
    struct OptionItem {
        QString title;
        std::optional<bool> checked;
    };
    static QList<OptionItem> optionItems(const QString& mode, bool showMagicClipboard, bool showSpells,
                                         bool isPreviewEnabled);
    // The web application's extensions page for this device; none when the text is no address.
    static std::optional<QUrl> manageExtensionsUrl(const QUrl& webappURL, const QString& deviceId);

    HintTitleBarAccessoryView(HintPopupViewModel& viewModel, std::function<void()> closeAction, Services services,
                              QWidget* parent = nullptr);

    // Brings the buttons in line with the view model and the kept conversation.
    void refresh();

    QToolButton* restoreButton() const { return m_restoreButton; }
    QToolButton* newThreadButton() const { return m_newThreadButton; }
    QToolButton* dockButton() const { return m_dockButton; }
    QToolButton* moreButton() const { return m_moreButton; }
    QMenu* optionsMenu() const { return m_optionsMenu; }
    const std::function<void()>& closeAction() const { return m_closeAction; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();
    void rebuildOptionsMenu();
    void chooseOption(const QString& title);
    void paintSymbol(QToolButton* button, const QString& symbol, bool blue, int size);

    HintPopupViewModel& m_viewModel;
    std::function<void()> m_closeAction;
    Services m_services;
    QToolButton* m_restoreButton;
    QToolButton* m_newThreadButton;
    QToolButton* m_dockButton;
    QToolButton* m_moreButton;
    QMenu* m_optionsMenu;
    QLabel* m_productLabel;
    bool m_isRestoreHovered = false;
    bool m_isMoreHovered = false;
    bool m_isDockHovered = false;
    // What the buttons show now: a refresh that would show the same draws nothing.
    struct Shown {
        RestoreButton restore;
        bool dockBlue;
        bool moreBlue;
        QColor secondary;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_shown;
};
