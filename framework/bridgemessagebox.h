#pragma once

#include <QMessageBox>
#include <QPointer>

// A message box without a Qt parent that still shows up centred over an
// anchor widget, so boxes also work over windows Qt does not own. Over a
// window of this program's own the box is that window's dialog for the
// window system (transient for it: a window manager keeps it over the window),
// while the caller keeps owning it: a Qt parent would take the box with it
// when the window goes during the box's loop.
class BridgeMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    // The anchor is not owned and may be null (the box then centres on the screen).
    explicit BridgeMessageBox(QWidget* anchor);

    QWidget* anchor() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
};
