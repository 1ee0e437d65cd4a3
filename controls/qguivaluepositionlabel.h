#pragma once

#include "controls/qguilabel.h"
#include "framework/qguicontrol.h"
#include "framework/zuobject.h"

// An editable label showing a transport time (the transport's "Position"
// value) as clock time or bars and beats. While the user types, the text
// stays as it is.
class QGuiValuePositionLabel : public QGuiLabel, public QGuiControl, public ZuObject
{
    Q_OBJECT

public:
    // The sample flag only chooses the initial text.
    QGuiValuePositionLabel(QWidget* parent, bool sampleFlag, ZuObject* owner);

    void setBpmStyle(bool on) { m_bpmStyle = on; }
    bool bpmStyle() const { return m_bpmStyle; }
    // Whether the label or its line edit has the keyboard focus.
    bool isBeingEdited() const;

    void updateControl(double value) override;

private:
    bool m_bpmStyle = false;
};
