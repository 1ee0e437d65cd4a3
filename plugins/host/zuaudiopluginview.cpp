/*
 * Plain base for editor widgets: parent, position and size go straight to QWidget, while
 * resizeWindow ignores its arguments until a subclass overrides it.
 */
#include "plugins/host/zuaudiopluginview.h"

ZuAudioPluginView::ZuAudioPluginView(QWidget* parent)
    : QWidget(parent)
{
}

void ZuAudioPluginView::setParentWidget(QWidget* parent)
{
    setParent(parent);
}

void ZuAudioPluginView::setPosition(const QPoint& position)
{
    move(position);
}

void ZuAudioPluginView::setSize(const QSize& size)
{
    resize(size);
}

void ZuAudioPluginView::resizeWindow(long, long)
{
}
