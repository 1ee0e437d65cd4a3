#pragma once

#include "controls/qguilabel.h"

#include <QPixmap>
#include <memory>

class QAction;
class QMenu;

// A label showing the current item of a value's menu; a left click pops
// the menu up and choosing an item sets the value to its index.
class QLabelOptionMenu : public QGuiLabel
{
    Q_OBJECT

public:
    // Without an image the label paints its own background.
    QLabelOptionMenu(QWidget* parent, const QString& imageFile);
    ~QLabelOptionMenu() override;

    // As the label's, and takes the value's menu items and follows them.
    void attachValue(QGuiValue* value) override;

    QMenu* menu() const { return m_menu.get(); }

public slots:
    // Shows the text of the item the value indexes.
    void valueChanged(QGuiValue* value);
    // Rebuilds the menu from the value's items; an empty list keeps it.
    void updateMenuItems(QGuiValue* value);
    // Sets the mirrored value to the chosen item's index.
    void menuTriggered(QAction* action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
    std::unique_ptr<QMenu> m_menu;
};
