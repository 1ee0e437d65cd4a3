#pragma once

#include <QWidget>

// The plain widget base of the skinned labels.
class QGuiFrame : public QWidget
{
    Q_OBJECT

public:
    explicit QGuiFrame(QWidget* parent = nullptr);
};
