#pragma once

#include "cova/shell/covabaseprocess.h"

// The process object inside a host.
class CovaProcessExtension : public CovaBaseProcess
{
    Q_OBJECT

public:
    explicit CovaProcessExtension(ZuObject* owner);

    // "EditorCovaView" is a new extension view, owned by the caller; any
    // other name the main view of the application mode.
    ZuPluginUserInterface* createViewByName(const QString& viewName) override;
};

// The in-host process object, or null when it cannot be made.
CovaProcessExtension* createProcessExtension(ZuObject* owner);
