#pragma once

#include "framework/qguicontrol.h"

#include <QAbstractButton>
#include <QPixmap>

// Image push button bound to a value (0 off, 1 on): the image is drawn over
// a dark overlay while on, and a lighter one while the mouse hovers.
class QGuiButton : public QAbstractButton, public QGuiControl
{
    Q_OBJECT

public:
    QGuiButton(QWidget* parent, const QString& imageFile, bool pushStyle);

    // Binds the value and follows its enabled and locked state.
    void attachValue(QGuiValue* value);
    // Opacity of the disabled button, taken as given.
    void setDisabledOpacity(float opacity) { m_disabledOpacity = opacity; }
    float disabledOpacity() const { return m_disabledOpacity; }
    bool isLocked() const { return m_locked; }
    bool isHovered() const { return m_hover; }

    void updateControl(double value) override;

signals:
    // Declared for the panels' connections; never emitted.
    void buttonPressed();
    void buttonReleased();

public slots:
    void setLocked(bool locked);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHover(bool hover);

    QPixmap m_pixmap;
    float m_disabledOpacity = 0.5f;
    bool m_pushStyle = false;
    bool m_locked = false;
    bool m_hover = false;
};
