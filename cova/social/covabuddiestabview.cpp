#include "cova/social/covabuddiestabview.h"

#include "cloud/zumediaprojectclient.h"

CovaBuddiesTabView::CovaBuddiesTabView(QWidget* parent, ZuMediaProjectClient* client, CovaBaseProcess* process)
    : QWidget(parent)
    , m_client(client)
    , m_process(process)
{
}
