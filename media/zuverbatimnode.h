#pragma once

#include "framework/zunode.h"

#include <QDomDocument>
#include <QList>
#include <QPair>
#include <QString>

// Stands in for a node of a project class that this build does not
// implement yet: keeps the class's own attributes and elements as read and
// writes them back unchanged, so a project passes through without loss.
// Its child nodes are built and written as ordinary children.
class ZuVerbatimNode : public ZuNode
{
    Q_OBJECT

public:
    explicit ZuVerbatimNode(const QString& className);

    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

private:
    using Attributes = QList<QPair<QString, QString>>;

    Attributes m_elementAttributes;
    Attributes m_propertiesAttributes;
    // Elements other than the properties and the child nodes, in order.
    QDomDocument m_kept;
    QList<QDomElement> m_elementChildren;
    QList<QDomElement> m_propertiesChildren;
};
