#include "cova/social/covaprojectchatview.h"

#include "cloud/zumediaprojectclient.h"

CovaProjectChatView::CovaProjectChatView(QWidget* parent, ZuMediaProjectClient* client,
                                         CovaMessageCenter* messageCenter, int width, int height)
    : QWidget(parent)
    , m_client(client)
    , m_messageCenter(messageCenter)
{
    setFixedSize(width, height);
}
