#pragma once

#include <QWidget>

// A plug-in's editor widget, as a plug-in window holds it. It tells its new
// size through sizeChanged.
class ZuAudioPluginView : public QWidget
{
    Q_OBJECT

public:
    explicit ZuAudioPluginView(QWidget* parent = nullptr);

    // The widget's parent, position and size.
    virtual void setParentWidget(QWidget* parent);
    virtual void setPosition(const QPoint& position);
    virtual void setSize(const QSize& size);

public slots:
    // Follows a new editor size; nothing here.
    virtual void resizeWindow(long width, long height);

signals:
    void sizeChanged(long width, long height);
};
