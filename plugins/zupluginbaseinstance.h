#pragma once

#include "plugins/zupluginbaseobject.h"

#include <QString>

class ZuPluginUserInterface;

// The part of a plug-in object that makes its views.
class ZuPluginBaseInstance : public ZuPluginBaseObject
{
public:
    explicit ZuPluginBaseInstance(ZuObject* owner);

    // A new view of that name, or null; the caller owns it.
    virtual ZuPluginUserInterface* createViewByName(const QString& viewName);
    // The plug-in's main view, or null; the caller owns it.
    virtual ZuPluginUserInterface* createView();
};
