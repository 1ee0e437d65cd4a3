/*
 * Passes the parent on to QWidget and adds nothing else.
 */
#include "controls/qguiframe.h"

QGuiFrame::QGuiFrame(QWidget* parent)
    : QWidget(parent)
{
}
