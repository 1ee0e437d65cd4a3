#include "cova/shell/covaprofileview.h"

#include "cloud/zumediaprojectclient.h"

#include <QPainter>
#include <QStyleOption>

CovaProfileView::CovaProfileView(QWidget* parent, ZuMediaProjectClient* client, int width, int height)
    : QWidget(parent)
    , m_client(client)
{
    setFixedSize(width, height);
}

void CovaProfileView::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
