#pragma once

#include "plugins/zuplugininstance.h"

class ZuGenericPlugView;

// The product's own plug-in node: stands for the product in the audio graph
// and makes the product's main view.
class ZuGenericPlug : public ZuPluginInstance
{
    Q_OBJECT

public:
    // Makes the main view of the application mode for an owner; null when
    // none was made. The start-up hands in the shell's.
    using MainViewFactory = ZuGenericPlugView* (*)(ZuObject* owner);

    // Registers the resource bundle.
    explicit ZuGenericPlug(ZuObject* owner);
    // Leaves the audio graph's inputs and its owner node first.
    ~ZuGenericPlug() override;

    // Audio thread: passes the first two output channels on and silences
    // the others.
    bool process() override;

    // The main view, initialised, with this node as its owner; null without
    // a main view factory. The caller owns the view.
    ZuPluginUserInterface* createView() override;

    static void setMainViewFactory(MainViewFactory factory);

protected:
    // For derived process objects that carry their own class name.
    ZuGenericPlug(const QString& className, ZuObject* owner);

    // Audio thread: zeroes the output channels from the third on.
    void clearExtraChannels();
};
