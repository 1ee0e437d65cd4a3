#pragma once

#include "controls/qguionoffbutton.h"

// Three-state button over a standard push-button bevel: value 0 disabled,
// 1 off, 2 on, drawn from three frames stacked top to bottom and sized in
// pixels. Clicks switch between 1 and 2; value 0 never changes by clicking.
class QGuiDisabledOffOnButton : public QGuiOnOffButton
{
    Q_OBJECT

public:
    QGuiDisabledOffOnButton(QWidget* parent, const QString& imageFile);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void fitToImage() override;
};
