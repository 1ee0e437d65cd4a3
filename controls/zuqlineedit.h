#pragma once

#include <QLineEdit>

// Line edit that empties itself on Escape.
class ZuQLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ZuQLineEdit(QWidget* parent = nullptr);

signals:
    // Escape emptied the field.
    void clearKeyPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
