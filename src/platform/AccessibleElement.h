#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <variant>

class AccessibleElement;
using AccessibleElementPtr = std::shared_ptr<AccessibleElement>;

// Why an attribute could not be read.
struct AccessibleError {
    QString message;
};

// The value of one attribute: an error, a value of a kind the reader has no use for (monostate),
// text, a flag, an address, one element or a list of elements.
using AccessibleValue = std::variant<AccessibleError, std::monostate, QString, bool, QUrl, AccessibleElementPtr,
                                     QList<AccessibleElementPtr>>;

// The names of the attributes an element answers, and the roles it reports, in the terms the
// backend knows them by.
namespace AccessibleAttribute {
inline const QString focusedWindow = QStringLiteral("AXFocusedWindow");
inline const QString focusedElement = QStringLiteral("AXFocusedUIElement");
inline const QString role = QStringLiteral("AXRole");
inline const QString title = QStringLiteral("AXTitle");
inline const QString description = QStringLiteral("AXDescription");
inline const QString value = QStringLiteral("AXValue");
inline const QString placeholder = QStringLiteral("AXPlaceholderValue");
inline const QString selectedText = QStringLiteral("AXSelectedText");
inline const QString children = QStringLiteral("AXChildren");
inline const QString parent = QStringLiteral("AXParent");
inline const QString url = QStringLiteral("AXURL");
inline const QString tabs = QStringLiteral("AXTabs");
inline const QString selected = QStringLiteral("AXSelected");
} // namespace AccessibleAttribute

namespace AccessibleRole {
inline const QString textArea = QStringLiteral("AXTextArea");
inline const QString textField = QStringLiteral("AXTextField");
inline const QString comboBox = QStringLiteral("AXComboBox");
// A password field: its text is never read.
inline const QString secureTextField = QStringLiteral("AXSecureTextField");
inline const QString webArea = QStringLiteral("AXWebArea");
inline const QString window = QStringLiteral("AXWindow");
inline const QString application = QStringLiteral("AXApplication");
} // namespace AccessibleRole

// One element of another application's accessibility tree. Every read asks that application and
// may fail; none of them changes anything there.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

    virtual QStringList attributeNames() = 0;
    virtual AccessibleValue attribute(const QString& name) = 0;

    // Tells elements apart: two handles of one element answer the same.
    virtual QString identity() const = 0;
    // The first element below this one, depth first, whose role is `role`, as the application's own
    // index finds it: one request instead of a walk of the tree. Absent when there is no such index
    // (the caller searches itself); an empty element when the index holds none.
    virtual std::optional<AccessibleElementPtr> indexedDescendant(const QString& role)
    {
        (void)role;
        return std::nullopt;
    }

    // The value as text, an element or a list of elements; absent for errors and other kinds.
    static std::optional<QString> text(const AccessibleValue& value);
    static AccessibleElementPtr element(const AccessibleValue& value);
    static std::optional<QList<AccessibleElementPtr>> elements(const AccessibleValue& value);
};
