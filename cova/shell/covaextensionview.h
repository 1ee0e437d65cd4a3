#pragma once

#include "cova/shell/covabaseplugview.h"

// The main window inside a host: shows the process object that owns it
// (the host-side plug-in instance keeps both), without a workspace.
class CovaExtensionView : public CovaBasePlugView
{
    Q_OBJECT

public:
    // The owner is the process object's object part; with a null owner no
    // page is built.
    CovaExtensionView(ZuObject* owner, bool collaborationLayout);
    // Deletes the pages; the process object stays.
    ~CovaExtensionView() override;
};
