#pragma once

#include "framework/zunode.h"
#include "framework/zuvaluecontainer.h"

class QGuiValue;

// The workspace tab's node: its one value "Mixer" shows the mixer below
// the project editor.
class CovaWorkspace : public ZuNode, public ZuValueContainer
{
    Q_OBJECT

public:
    static constexpr int kMixerValueId = 0;

    explicit CovaWorkspace(ZuObject* owner);

public slots:
    // The page follows "Mixer" itself.
    void valueChanged(QGuiValue* value);
};
