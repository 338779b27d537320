/*
 * Sorts applications by identifier so that callers can treat them specially: it tells the kind of
 * a terminal, hands out sets for membership tests, and translates a desktop browser's identifier
 * into its counterpart. The tables are independent of each other, so one identifier may stand in
 * several, as libreoffice-calc does. Each table is built on the first call that needs it and does
 * not change afterwards. The two terminal sets stay private and reach callers only through
 * terminalKind(), while the other sets are returned by reference.
 */
#include "ApplicationTables.h"

#include <QHash>

namespace ApplicationTables {

// Linux identifiers are desktop-file ids where applications have one, and window classes for
// the applications that are often started without one.

namespace {

// Membership here decides whether terminalKind() answers anything but none, so a terminal missing
// from this set counts as an ordinary application, whatever the next set holds. Pairs such as
// terminator and Terminator are both needed because QSet compares letter case.
const QSet<QString>& terminalIdentifiers()
{
    // A local static is initialised once, on first use, even when several threads arrive together,
    // and callers can keep the returned reference without copying the set.
    static const QSet<QString> identifiers = {
        QStringLiteral("com.apple.Terminal"),
        QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("co.zeit.hyper"),
        QStringLiteral("com.github.wez.wezterm"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("dev.warp.Warp-Stable"),
        // Linux
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("Gnome-terminal"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.Ptyxis"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("Xfce4-terminal"),
        QStringLiteral("debian-xterm"),
        QStringLiteral("debian-uxterm"),
        QStringLiteral("xterm"),
        QStringLiteral("XTerm"),
        QStringLiteral("UXTerm"),
        QStringLiteral("kitty"),
        QStringLiteral("Alacritty"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("com.gexperts.Tilix"),
        QStringLiteral("Tilix"),
        QStringLiteral("terminator"),
        QStringLiteral("Terminator"),
        QStringLiteral("URxvt"),
        QStringLiteral("rxvt-unicode"),
        QStringLiteral("st-256color"),
        QStringLiteral("lxterminal"),
        QStringLiteral("Lxterminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("Mate-terminal"),
        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminology"),
        QStringLiteral("dev.warp.Warp"),
    };
    return identifiers;
}

// Must stay a subset of terminalIdentifiers(): terminalKind() asks that set first, so an entry
// found only here has no effect. A terminal left out of this set is taken to paste on
// Control+Shift+V, which makes that the default for a newly added one.
const QSet<QString>& terminalsWithoutPasteChord()
{
    static const QSet<QString> identifiers = {
        QStringLiteral("debian-xterm"), QStringLiteral("debian-uxterm"), QStringLiteral("xterm"),
        QStringLiteral("XTerm"),        QStringLiteral("UXTerm"),        QStringLiteral("URxvt"),
        QStringLiteral("rxvt-unicode"),
    };
    return identifiers;
}

} // namespace

// Identifiers are compared whole, so no entry covers its variants: pinentry does not match
// pinentry-gtk-2 or pinentry-qt, and each needs a line of its own. The set only names the
// applications; keeping text out of them is up to the caller that asks.
const QSet<QString>& pasteBlockedIdentifiers()
{
    static const QSet<QString> identifiers = {
        QStringLiteral("com.apple.UserNotificationCenter"),
        // Linux: polkit authentication agents
        QStringLiteral("polkit-gnome-authentication-agent-1"),
        QStringLiteral("Polkit-gnome-authentication-agent-1"),
        QStringLiteral("org.kde.polkit-kde-authentication-agent-1"),
        QStringLiteral("polkit-kde-authentication-agent-1"),
        QStringLiteral("polkit-mate-authentication-agent-1"),
        QStringLiteral("Polkit-mate-authentication-agent-1"),
        QStringLiteral("lxpolkit"),
        QStringLiteral("Lxpolkit"),
        QStringLiteral("xfce-polkit"),
        QStringLiteral("Xfce-polkit"),
        // passphrase prompts
        QStringLiteral("pinentry"),
        QStringLiteral("Pinentry"),
        QStringLiteral("pinentry-gtk-2"),
        QStringLiteral("Pinentry-gtk-2"),
        QStringLiteral("pinentry-gnome3"),
        QStringLiteral("pinentry-qt"),
        QStringLiteral("org.gnupg.pinentry-qt"),
        QStringLiteral("gcr-prompter"),
        QStringLiteral("Gcr-prompter"),
        QStringLiteral("org.gnome.keyring.SystemPrompter"),
        QStringLiteral("ksshaskpass"),
        QStringLiteral("ssh-askpass"),
        // screen lockers
        QStringLiteral("xscreensaver"),
        QStringLiteral("XScreenSaver"),
        QStringLiteral("light-locker"),
        QStringLiteral("i3lock"),
        QStringLiteral("xsecurelock"),
        QStringLiteral("kscreenlocker_greet"),
        QStringLiteral("cinnamon-screensaver"),
        QStringLiteral("mate-screensaver"),
        QStringLiteral("xfce4-screensaver"),
    };
    return identifiers;
}

// Asks the two private sets in turn. For example, firefox is in neither and gives none, kitty is
// only in the first and gives pastesOnControlShiftV, and XTerm is in both and gives
// withoutPasteChord.
TerminalKind terminalKind(const QString& identifier)
{
    if (!terminalIdentifiers().contains(identifier)) {
        return TerminalKind::none;
    }
    return terminalsWithoutPasteChord().contains(identifier) ? TerminalKind::withoutPasteChord
                                                             : TerminalKind::pastesOnControlShiftV;
}

// Excel and Gnumeric appear in two letter cases because the match is exact. The identifier
// libreoffice-calc is also in textAheadOfKeysIdentifiers(), so Calc gets the treatment of both
// tables.
const QSet<QString>& spreadsheetIdentifiers()
{
    static const QSet<QString> identifiers = {
        QStringLiteral("com.microsoft.Excel"),
        QStringLiteral("com.microsoft.excel"),
        // Linux
        QStringLiteral("libreoffice-calc"),
        QStringLiteral("org.gnome.Gnumeric"),
        QStringLiteral("gnumeric"),
        QStringLiteral("Gnumeric"),
    };
    return identifiers;
}

// One application can need several entries: Nautilus is listed as org.gnome.Nautilus,
// Org.gnome.Nautilus and nautilus. Removing one form would make a window that reports it look like
// an ordinary application to this test.
const QSet<QString>& selectedTextExcludedIdentifiers()
{
    static const QSet<QString> identifiers = {
        QStringLiteral("com.apple.finder"),
        // Linux
        QStringLiteral("org.gnome.Nautilus"),
        QStringLiteral("Org.gnome.Nautilus"),
        QStringLiteral("nautilus"),
        QStringLiteral("org.kde.dolphin"),
        QStringLiteral("dolphin"),
        QStringLiteral("thunar"),
        QStringLiteral("Thunar"),
        QStringLiteral("nemo"),
        QStringLiteral("Nemo"),
        QStringLiteral("pcmanfm"),
        QStringLiteral("Pcmanfm"),
        QStringLiteral("pcmanfm-qt"),
        QStringLiteral("caja"),
        QStringLiteral("Caja"),
        QStringLiteral("io.elementary.files"),
    };
    return identifiers;
}

// The suite's modules are listed one by one, in both the libreoffice- and the
// org.libreoffice.LibreOffice. forms, beside the bare suite names. There is no prefix match, so an
// entry for the suite does not cover a module that is missing.
const QSet<QString>& textAheadOfKeysIdentifiers()
{
    static const QSet<QString> identifiers = {
        QStringLiteral("libreoffice-writer"),
        QStringLiteral("libreoffice-calc"),
        QStringLiteral("libreoffice-impress"),
        QStringLiteral("libreoffice-draw"),
        QStringLiteral("libreoffice-math"),
        QStringLiteral("libreoffice-base"),
        QStringLiteral("libreoffice-startcenter"),
        QStringLiteral("org.libreoffice.LibreOffice"),
        QStringLiteral("org.libreoffice.LibreOffice.writer"),
        QStringLiteral("org.libreoffice.LibreOffice.calc"),
        QStringLiteral("org.libreoffice.LibreOffice.impress"),
        QStringLiteral("org.libreoffice.LibreOffice.draw"),
        QStringLiteral("org.libreoffice.LibreOffice.math"),
        QStringLiteral("org.libreoffice.LibreOffice.base"),
        QStringLiteral("soffice"),
        QStringLiteral("Soffice"),
        QStringLiteral("libreoffice"),
    };
    return identifiers;
}

// Translates a single step and does not look the result up again. No value of the table is also a
// key, so com.google.Chrome, itself the result for google-chrome, gives nullopt. An absent result
// therefore does not prove that the application is no browser.
std::optional<QString> browserCounterpart(const QString& identifier)
{
    // Several keys may share one value, as firefox and firefox-esr both give org.mozilla.firefox,
    // so the mapping cannot be reversed. Keys must be unique, because a later duplicate would
    // silently replace the earlier entry.
    static const QHash<QString, QString> counterparts = {
        {QStringLiteral("firefox"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("firefox-esr"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("firefox-developer-edition"), QStringLiteral("org.mozilla.firefoxdeveloperedition")},
        {QStringLiteral("firefox-nightly"), QStringLiteral("org.mozilla.nightly")},
        {QStringLiteral("google-chrome"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("Google-chrome"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("google-chrome-unstable"), QStringLiteral("com.google.Chrome.canary")},
        {QStringLiteral("Google-chrome-unstable"), QStringLiteral("com.google.Chrome.canary")},
        {QStringLiteral("chromium"), QStringLiteral("org.chromium.Chromium")},
        {QStringLiteral("Chromium"), QStringLiteral("org.chromium.Chromium")},
        {QStringLiteral("chromium-browser"), QStringLiteral("org.chromium.Chromium")},
        {QStringLiteral("Chromium-browser"), QStringLiteral("org.chromium.Chromium")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("Microsoft-edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("microsoft-edge-beta"), QStringLiteral("com.microsoft.edgemac.Beta")},
        {QStringLiteral("Microsoft-edge-beta"), QStringLiteral("com.microsoft.edgemac.Beta")},
        {QStringLiteral("microsoft-edge-dev"), QStringLiteral("com.microsoft.edgemac.Dev")},
        {QStringLiteral("Microsoft-edge-dev"), QStringLiteral("com.microsoft.edgemac.Dev")},
        {QStringLiteral("brave-browser"), QStringLiteral("com.brave.Browser")},
        {QStringLiteral("Brave-browser"), QStringLiteral("com.brave.Browser")},
        {QStringLiteral("vivaldi-stable"), QStringLiteral("com.vivaldi.Vivaldi")},
        {QStringLiteral("Vivaldi-stable"), QStringLiteral("com.vivaldi.Vivaldi")},
        {QStringLiteral("waterfox"), QStringLiteral("net.waterfox.waterfox")},
        {QStringLiteral("thorium-browser"), QStringLiteral("org.chromium.Thorium")},
        {QStringLiteral("Thorium-browser"), QStringLiteral("org.chromium.Thorium")},
        {QStringLiteral("zen"), QStringLiteral("app.zen-browser.zen")},
        {QStringLiteral("app.zen_browser.zen"), QStringLiteral("app.zen-browser.zen")},
    };
    // The iterator keeps a missing key apart from a stored value, which value() would blur by
    // answering an empty string, and it needs only one lookup.
    const auto found = counterparts.constFind(identifier);
    if (found == counterparts.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace ApplicationTables
