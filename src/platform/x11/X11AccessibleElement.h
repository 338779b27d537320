#pragma once

#include "AtspiTree.h"
#include "platform/AccessibleElement.h"

#include <functional>

// One node of another application's AT-SPI tree, answering in the attribute and role names of
// AccessibleElement. A password field's text is never read.
class X11AccessibleElement : public AccessibleElement {
public:
    explicit X11AccessibleElement(AtspiTree::Node node);

    static AccessibleElementPtr wrap(const AtspiTree::Node& node);

    QStringList attributeNames() override;
    AccessibleValue attribute(const QString& name) override;
    QString identity() const override;
    std::optional<AccessibleElementPtr> indexedDescendant(const QString& role) override;

    // The role in the backend's terms: AT-SPI's "text" role is an area when it holds several lines
    // and a field otherwise; a paragraph of a word processor's document stands for the document.
    static QString roleName(const AtspiTree::Node& node, QString* error = nullptr);

    const AtspiTree::Node& node() const { return m_node; }

private:
    bool isProtected();
    AccessibleValue role();
    AccessibleValue title();
    AccessibleValue description();
    AccessibleValue stringOrError(gchar* (*read)(AtspiAccessible*, GError**));
    AccessibleValue focusedElement();
    AccessibleValue selected();
    AccessibleValue readText(const std::function<QString(AtspiText*, GError**)>& read);
    AccessibleValue text();
    AccessibleValue ownText();
    static AccessibleValue documentText(const AtspiTree::Node& document);
    static AtspiTree::Node documentOf(const AtspiTree::Node& paragraph);
    AccessibleValue selectedText();
    AccessibleValue placeholder();
    AccessibleValue url();
    AccessibleValue parent();
    AccessibleValue children();
    AccessibleValue tabs();

    AtspiTree::Node m_node;
};
