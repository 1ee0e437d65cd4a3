#include "cova/social/covaprojecttabview.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/social/covaprojectmembersview.h"
#include "cova/social/covaprojecttreeview.h"

namespace {
constexpr int kMembersX = 732;
constexpr int kMembersWidth = 235;
constexpr int kMembersHeight = 616;
} // namespace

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

    m_membersView = new CovaProjectMembersView(this, m_projectTreeView, m_client, m_messageCenter, kMembersWidth,
                                               kMembersHeight);
    m_membersView->move(kMembersX, 0);
    connect(m_projectTreeView, &CovaProjectTreeView::projectSelected, m_membersView,
            &CovaProjectMembersView::projectSelected);
}
