#pragma once

#include "cova/shell/covabaseprocess.h"

class IZuHostProject;

// The process object inside a host.
class CovaProcessExtension : public CovaBaseProcess
{
    Q_OBJECT

public:
    explicit CovaProcessExtension(ZuObject* owner);

    // Before the host closes a host project: false keeps it open.
    virtual bool canCloseHostProject(IZuHostProject* project, int reason, int flags);
    // States 0 and 1 attach the host's project through the host side.
    using ZuPluginInstance::setHostState;
    virtual void setHostState(int state, int first, int second);
    // True exactly for state 0.
    virtual bool hostStateQuery(int state);

    // "EditorCovaView" is a new extension view, owned by the caller; any
    // other name the main view of the application mode.
    ZuPluginUserInterface* createViewByName(const QString& viewName) override;
};

// The in-host process object, or null when it cannot be made.
CovaProcessExtension* createProcessExtension(ZuObject* owner);
