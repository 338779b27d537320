#pragma once

#include "AtspiTree.h"
#include "platform/AccessibleElement.h"

#include <QtGlobal>

// The AT-SPI application of one process, found on the accessibility bus when first read.
class X11ApplicationElement : public AccessibleElement {
public:
    explicit X11ApplicationElement(qint64 processIdentifier);

    QStringList attributeNames() override;
    AccessibleValue attribute(const QString& name) override;
    QString identity() const override;

private:
    AtspiTree::Node application(QString* error);
    AccessibleValue focusedWindow(const AtspiTree::Node& application);

    qint64 m_processIdentifier;
    AtspiTree::Node m_application;
};
