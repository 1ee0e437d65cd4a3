#pragma once

#include "audio/zuaudioprocess.h"
#include "framework/zuvaluecontainer.h"
#include "plugins/zupluginbaseinstance.h"

// Base of the product's own plug-in object: an audio process with control
// values that holds its owner object with one reference.
class ZuPluginInstance : public ZuAudioProcess,
                         public ZuValueContainer,
                         public ZuPluginBaseInstance
{
    Q_OBJECT

public:
    explicit ZuPluginInstance(ZuObject* owner);
    // Locks the process for good before anything is torn down.
    ~ZuPluginInstance() override;

    // Node factory while a document is read into this instance's subtree:
    // reuses the instance itself or the child of the element's node name.
    ZuNode* createNode(const QDomElement& element, const QString& className) override;
    // Stores the owner and holds it instead of the previous one.
    void setOwnerObject(ZuObject* owner) override;

protected:
    // For derived instances that carry their own class name.
    ZuPluginInstance(const QString& className, ZuObject* owner);
};
