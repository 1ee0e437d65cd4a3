#include "cova/social/covaprojecttabview.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/social/covaprojecttreeview.h"

CovaProjectTabView::CovaProjectTabView(QWidget* parent, ZuMediaProjectClient* client, IZuProjectInfo* projectInfo,
                                       CovaMessageCenter* messageCenter, bool collaborationLayout)
    : QWidget(parent)
    , m_client(client)
    , m_projectInfo(projectInfo)
    , m_messageCenter(messageCenter)
    , m_collaborationLayout(collaborationLayout)
{
    if (m_collaborationLayout)
        buildBrowserPage();
}

void CovaProjectTabView::buildBrowserPage()
{
    m_projectTreeView = new CovaProjectTreeView(this, m_client, m_projectInfo, m_messageCenter);
    m_projectTreeView->move(0, 0);
}
