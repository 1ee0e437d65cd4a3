#pragma once

#include "framework/zulistener.h"

// Told about changes of an application object.
class IZuApplicationListener : public ZuListener
{
public:
    // Called after the application's setting changed.
    virtual void applicationSettingChanged() = 0;
    // Reserved; the application objects never call it.
    virtual void applicationNotification() {}
};
