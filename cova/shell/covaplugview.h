#pragma once

#include "cova/shell/covabaseplugview.h"

// The stand-alone main window; the user may make it larger.
class CovaPlugView : public CovaBasePlugView
{
    Q_OBJECT

public:
    explicit CovaPlugView(ZuObject* owner);
    ~CovaPlugView() override;
};
