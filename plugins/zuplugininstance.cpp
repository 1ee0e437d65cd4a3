#include "plugins/zuplugininstance.h"

#include <QDomElement>

ZuPluginInstance::ZuPluginInstance(ZuObject* owner)
    : ZuPluginInstance(QStringLiteral("ZuPluginInstance"), owner)
{
}

ZuPluginInstance::ZuPluginInstance(const QString& className, ZuObject* owner)
    : ZuAudioProcess(className, nullptr, owner)
    , ZuValueContainer(this)
    , ZuPluginBaseInstance(owner)
{
}

ZuPluginInstance::~ZuPluginInstance()
{
    // No render may read the values while they go.
    lock();
}

ZuNode* ZuPluginInstance::createNode(const QDomElement& element, const QString& className)
{
    if (className == ZuObject::name())
        return this;
    const QDomElement properties = element.firstChildElement(QStringLiteral("properties"));
    const QString nodeName = properties.attribute(QStringLiteral("name"));
    if (nodeName.isEmpty())
        return nullptr;
    // Creates and links nothing: only existing children are reused.
    const QList<ZuNode*> candidates = findChildren(className, true);
    for (ZuNode* node : candidates) {
        if (node->nodeName() == nodeName)
            return node;
    }
    return nullptr;
}

void ZuPluginInstance::setOwnerObject(ZuObject* owner)
{
    ZuAudioProcess::setOwnerObject(owner);
    holdOwner(owner);
}
