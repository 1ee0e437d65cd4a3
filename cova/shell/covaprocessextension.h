#pragma once

#include "plugins/zugenericplug.h"

// The process object inside a host.
class CovaProcessExtension : public ZuGenericPlug
{
    Q_OBJECT

public:
    explicit CovaProcessExtension(ZuObject* owner);
};

// The in-host process object, or null when it cannot be made.
CovaProcessExtension* createProcessExtension(ZuObject* owner);
