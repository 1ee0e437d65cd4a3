#include "cova/social/covaprojectchatview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/covamessagecenter.h"

namespace {
constexpr int kProjectChatLine = 2;
} // namespace

CovaProjectChatView::CovaProjectChatView(QWidget* parent, ZuMediaProjectClient* client,
                                         CovaMessageCenter* messageCenter, int width, int height)
    : CovaMessagesBaseView(parent, client, messageCenter, width, height)
{
}

void CovaProjectChatView::setProjectId(quint64 projectId)
{
    m_projectId = projectId;
    updateMessages();
}

ZuNetMessage* CovaProjectChatView::createMessage(const QString& text)
{
    ZuMediaProjectClient* owner = client();
    if (!owner || m_projectId == 0 || m_projectId == kNoProject)
        return nullptr;
    const quint64 userId = owner->userId();
    return new ZuNetMessage(kProjectChatLine, userId, text, userId, m_projectId);
}

QList<ZuNetMessage*> CovaProjectChatView::messages()
{
    CovaMessageCenter* center = messageCenter();
    return center ? center->projectMessages(m_projectId) : QList<ZuNetMessage*>();
}
