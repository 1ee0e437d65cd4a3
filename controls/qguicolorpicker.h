#pragma once

#include <QPointer>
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
    // A handler that is a QObject is guarded: once it is gone the swatch
    // draws and edits nothing.
    QGuiColorPicker(QWidget* parent, IZuColorHandler* handler);

    // Null once a guarded handler is gone.
    IZuColorHandler* colorHandler() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    IZuColorHandler* m_handler = nullptr;
    QPointer<QObject> m_handlerObject;
    bool m_guarded = false;
};
