#pragma once

#include "plugins/zuplugininstance.h"

// The product's own plug-in node: stands for the product in the audio graph.
class ZuGenericPlug : public ZuPluginInstance
{
    Q_OBJECT

public:
    explicit ZuGenericPlug(ZuObject* owner);
    // Leaves the audio graph's inputs and its owner node first.
    ~ZuGenericPlug() override;

    // Audio thread: passes the first two output channels on and silences
    // the others.
    bool process() override;

protected:
    // For derived process objects that carry their own class name.
    ZuGenericPlug(const QString& className, ZuObject* owner);

    // Audio thread: zeroes the output channels from the third on.
    void clearExtraChannels();
};
