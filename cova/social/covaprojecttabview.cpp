#include "cova/social/covaprojecttabview.h"

#include "cloud/zumediaprojectclient.h"

CovaProjectTabView::CovaProjectTabView(QWidget* parent, ZuMediaProjectClient* client, IZuProjectInfo* projectInfo,
                                       CovaMessageCenter* messageCenter, bool collaborationLayout)
    : QWidget(parent)
    , m_client(client)
    , m_projectInfo(projectInfo)
    , m_messageCenter(messageCenter)
    , m_collaborationLayout(collaborationLayout)
{
}
