#include "cova/social/covamessagetabview.h"

#include "cloud/zumediaprojectclient.h"

CovaMessageTabView::CovaMessageTabView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
}
