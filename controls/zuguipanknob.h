#pragma once

#include "controls/qguiknob.h"

// A knob whose value text is a pan position: "L", "L50", "C", "R50", "R"
// over its pan range.
class ZuGuiPanKnob : public QGuiKnob
{
    Q_OBJECT

public:
    ZuGuiPanKnob(QWidget* parent, QGuiValue* value, const QString& imageFile, int numMaps, bool keepAlpha);

    QString valueText(double value) const override;
};
