#pragma once

#include "framework/qguicontrol.h"

#include <QAbstractButton>
#include <QPixmap>

// Three-frame button (inactive, active, pressed) that asks its value's owner
// for a flip: released over the button while active (value above 0) it sets
// the value to 2. Sized in pixels.
class QFlipButton : public QAbstractButton, public QGuiControl
{
    Q_OBJECT

public:
    QFlipButton(QWidget* parent, const QString& imageFile);

    bool isArmed() const { return m_armed; }
    bool hasPressedLook() const { return m_pressedLook; }

    void updateControl(double value) override;

public slots:
    void toggleIt();
    void buttonReleased();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isActive() const;
    void armIfActive();
    void disarmIfActive();

    QPixmap m_pixmap;
    bool m_armed = true;
    bool m_pressedLook = false;
};
