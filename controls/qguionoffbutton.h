#pragma once

#include "framework/qguicontrol.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>

// Two-state button bound to a value: 0 off, 1 on. An image button draws the
// off or on frame of its image (frames stacked or side by side); a text
// button fills itself with the on or off background. A push-style button
// returns the value to 0 on release.
class QGuiOnOffButton : public QAbstractButton, public QGuiControl
{
    Q_OBJECT

public:
    // Image button, unbound.
    QGuiOnOffButton(QWidget* parent, const QString& imageFile, bool pushStyle, bool verticalFrames);
    // Image button bound to the value (attachValue).
    QGuiOnOffButton(QWidget* parent, QGuiValue* value, const QString& imageFile, bool pushStyle,
                    bool verticalFrames);
    // Text button of a fixed size showing the value's visual name.
    QGuiOnOffButton(QWidget* parent, QGuiValue* value, int width, int height, bool pushStyle);

    // Binds the value and follows its enabled and locked state.
    void attachValue(QGuiValue* value);

    // Draws this state from now on instead of the value's; repaints only on a change.
    void setOnState(bool on);
    // Opacity of the disabled button; taken only within 0..1.
    void setDisabledOpacity(float opacity);
    float disabledOpacity() const { return m_disabledOpacity; }
    void setTextFont(const QFont& font);
    bool isLocked() const { return m_locked; }
    bool isPushStyle() const { return m_pushStyle; }
    // The state drawn: the state set from outside, else value >= 0.5.
    bool isDrawnOn() const;

    void updateControl(double value) override;

signals:
    void buttonClicked(QGuiOnOffButton* button);
    void buttonPressed();
    void buttonReleased();

public slots:
    void setLocked(bool locked);
    // Rescales the image from its unscaled copy and sets the size again.
    void scaleControl(double widthScaler, double heightScaler);
    void visualNameChangedSignal(QGuiValue* value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The image as loaded and as drawn, and its file name.
    const QPixmap& pixmap() const { return m_pixmap; }
    QString imageFile() const { return m_imageFile; }
    // Fixes the size to one frame of the image; nothing for a null image.
    virtual void fitToImage();

private:
    void loadImage(const QString& imageFile);

    QPixmap m_pixmap;
    QPixmap m_unscaledPixmap;
    QString m_imageFile;
    QFont m_textFont;
    QColor m_onTextColor;
    QColor m_offTextColor;
    QColor m_onBackground;
    QColor m_offBackground;
    float m_disabledOpacity = 0.5f;
    bool m_verticalFrames = true;
    bool m_pushStyle = false;
    bool m_stateSet = false;
    bool m_onState = false;
    bool m_locked = false;
};
