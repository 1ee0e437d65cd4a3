#include "cova/social/covachattabview.h"

#include "cloud/zumediaprojectclient.h"

CovaChatTabView::CovaChatTabView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
}
