/*
 * Picks the driver for an application by its name and gives the default way to highlight a word
 * with keys. Some names share a class and differ only in a constructor argument. The caller owns
 * the new object, which is not started yet.
 */
#include "WritableApplication.h"

#include "BrowserField.h"
#include "MousepadTarget.h"
#include "SavedEditor.h"
#include "TerminalCat.h"
#include "X11TestKeys.h"
#include "XtermCat.h"

std::unique_ptr<WritableApplication> WritableApplication::named(const QString& name)
{
    if (name == u"mousepad") {
        return std::make_unique<MousepadTarget>();
    }
    if (name == u"gnome-text-editor") {
        return std::make_unique<MousepadTarget>(MousepadTarget::Editor::gnomeTextEditor);
    }
    if (name == u"featherpad") {
        return SavedEditor::featherpad();
    }
    if (name == u"writer") {
        return SavedEditor::writer();
    }
    if (name == u"xterm") {
        return std::make_unique<XtermCat>();
    }
    if (name == u"rxvt-unicode") {
        // It reads and writes UTF-8 only in a UTF-8 locale; like xterm it takes no paste key.
        return std::make_unique<TerminalCat>(
            QStringLiteral("env"),
            QStringList{QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("urxvt"), QStringLiteral("-e")}, false);
    }
    if (name == u"xfce4-terminal") {
        return std::make_unique<XtermCat>(XtermCat::Terminal::xfce4Terminal);
    }
    if (name == u"chromium-textarea") {
        return std::make_unique<BrowserField>(BrowserField::Field::textArea);
    }
    if (name == u"chromium-contenteditable") {
        return std::make_unique<BrowserField>(BrowserField::Field::contentEditable);
    }
    return nullptr;
}

// Each letter serves as its own key name and no Shift is held, hence lower case only. Shift+Home
// reaches back to the start of the line, which is the whole word as the document was empty.
void WritableApplication::typeHighlighted(const QString& word, X11TestKeys& keys)
{
    for (const QChar letter : word) {
        keys.tap({QString(letter)});
    }
    keys.tap({QStringLiteral("Shift_L"), QStringLiteral("Home")});
}

// Right collapses a selection to its end, so the caret lands after the word.
void WritableApplication::dropHighlight(X11TestKeys& keys)
{
    keys.tap({QStringLiteral("Right")});
}
