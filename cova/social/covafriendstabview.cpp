#include "cova/social/covafriendstabview.h"

#include "cloud/zumediaprojectclient.h"

CovaFriendsTabView::CovaFriendsTabView(QWidget* parent, ZuMediaProjectClient* client,
                                       CovaMessageCenter* messageCenter)
    : QWidget(parent)
    , m_client(client)
    , m_messageCenter(messageCenter)
{
}
