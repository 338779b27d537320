// Text to key presses over any text: replaying the presses gives the text back, each typing token
// and each line break or tab as its key, every other control character dropped and reported, and
// no typed character is empty. Whether a typed
// character is one whole grapheme cluster cannot be checked on its own: Qt's cluster finder draws
// some boundaries differently depending on the text around them.
#include "paste/TypingActions.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Keys are written as markers that text without NUL cannot hold.
QString marker(const char* key)
{
    return QLatin1Char('\0') + QLatin1String(key) + QLatin1Char('\0');
}

QString replayed(const TypingActions& actions)
{
    QString text;
    for (const KeyAction& action : actions.keys) {
        if (action.isCharacter()) {
            if (action.text.isEmpty()) {
                std::abort();
            }
            text += action.text;
        } else if (action.key == Qt::Key_Return) {
            text += marker(action.modifiers == Qt::ShiftModifier ? "Shift+Return" : "Return");
        } else if (action.key == Qt::Key_Tab) {
            text += marker(action.modifiers == Qt::ShiftModifier ? "Shift+Tab" : "Tab");
        } else {
            std::abort();
        }
    }
    return text;
}

bool isDropped(QChar c)
{
    return c.category() == QChar::Other_Control && c != u'\r' && c != u'\n' && c != u'\t';
}

QString withoutDropped(QStringView text)
{
    QString kept;
    for (const QChar c : text) {
        if (!isDropped(c)) {
            kept += c;
        }
    }
    return kept;
}

// What the text stands for, in the same markers: tokens are found first, then line breaks and
// tabs in what is left, and the other control characters are gone.
QString expected(const QString& text)
{
    static const QRegularExpression parts(
        QStringLiteral("<qrb_return>|<qrb_shift_return>|<qrb_tab>|<qrb_shift_tab>|\r\n|\r|\n|\t"));
    QString result;
    qsizetype at = 0;
    for (auto match = parts.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch part = match.next();
        result += withoutDropped(QStringView(text).sliced(at, part.capturedStart() - at));
        const QString found = part.captured();
        if (found == QLatin1String("<qrb_return>")) {
            result += marker("Return");
        } else if (found == QLatin1String("<qrb_shift_tab>")) {
            result += marker("Shift+Tab");
        } else if (found == QLatin1String("<qrb_tab>") || found == QLatin1String("\t")) {
            result += marker("Tab");
        } else {
            result += marker("Shift+Return");
        }
        at = part.capturedEnd();
    }
    return result + withoutDropped(QStringView(text).sliced(at));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (text.contains(QLatin1Char('\0'))) {
        return 0;
    }
    const TypingActions actions = typingActions(text, false);
    if (replayed(actions) != expected(text)) {
        std::abort();
    }
    if (actions.droppedControls.size() != std::count_if(text.cbegin(), text.cend(), isDropped)) {
        std::abort();
    }
    return 0;
}
