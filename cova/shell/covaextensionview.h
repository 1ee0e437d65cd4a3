#pragma once

#include "cova/shell/covabaseplugview.h"

// The main window inside a host: the editor the host frames at a fixed size.
class CovaExtensionView : public CovaBasePlugView
{
    Q_OBJECT

public:
    explicit CovaExtensionView(ZuObject* owner);
    ~CovaExtensionView() override;
};
