#pragma once

#include "framework/iguipanelitemhandler.h"
#include "framework/zuvaluebasecontainer.h"

#include <QDomElement>
#include <QPointer>

#include <functional>

class QWidget;
class ZuNode;

// The value container of a node: stores its values as attributes of the
// node's "properties" element and shows them in the node's skin panel.
class ZuValueContainer : public ZuValueBaseContainer, public IGuiPanelItemHandler
{
public:
    // Builds a hidden panel from the named object of a skin file for the
    // handler; null when the file or the object is missing.
    using PanelBuilder =
        std::function<QWidget*(IGuiPanelItemHandler* handler, const QString& fileName, const QString& panelName)>;

    explicit ZuValueContainer(ZuNode* ownerNode);
    ~ZuValueContainer() override;

    QGuiValue* valueById(int id) override;
    // The first value with that exact name, or null; the index is ignored.
    QGuiValue* valueByName(const QString& name, int index = 0) override;

    // Persistence from the owner's writeProperties and readProperties:
    // persistent values are written with 6 significant digits; every value
    // is read, a missing attribute as 0. Both answer true.
    virtual bool writeValues(QDomElement& element, QDomElement& properties);
    virtual bool readValues(const QDomElement& element, const QDomElement& properties);

    // Opens the panel from the application's skin, or from the node's own
    // file when panelFromNodeFile is set.
    virtual void openPanel();
    // Opens the panel named after the owner node (or its class) from the
    // file; an empty file name means the node's name + ".xml".
    virtual void openPanelFile(const QString& fileName);
    virtual bool panelFromNodeFile() const;
    virtual void setPanelFromNodeFile(bool fromNodeFile);
    virtual void closePanel();
    // The open panel, or null.
    virtual QWidget* panel() const;

    // The control toolkit's panel maker, handed in at start-up; without
    // one no panel opens.
    static void setPanelBuilder(PanelBuilder builder);

    // Number of the container in the order of construction, from 1.
    virtual void setContainerNumber(int number);
    virtual int containerNumber() const;

    // Every value signals its current state again.
    virtual void updateAllValues();

    // The owner node, or null once it is destroyed.
    ZuNode* ownerNode() const;

private:
    QPointer<ZuNode> m_ownerNode;
    QPointer<QWidget> m_panel;
    int m_containerNumber = 0;
    bool m_panelFromNodeFile = false;
};
