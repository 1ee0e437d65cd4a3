#pragma once

#include <QWidget>

class IZuColorHandler;

// A colour swatch of its owner's colour; a click opens the colour dialog
// when the owner lets this user change the colouring, and explains why not
// otherwise.
class QGuiColorPicker : public QWidget
{
    Q_OBJECT

public:
    // The handler is not owned and may be null (the swatch then draws nothing).
    QGuiColorPicker(QWidget* parent, IZuColorHandler* handler);

    IZuColorHandler* colorHandler() const { return m_handler; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    IZuColorHandler* m_handler = nullptr;
};
