#include "cova/social/covaprojectchatview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "cova/social/covamessagecenter.h"

#include <QSet>

#include <algorithm>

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
    // Also for the project shown: chosen again, it shows its lines anew,
    // scrolled to the newest.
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
    if (!center)
        return {};
    QList<ZuNetMessage*> shown = center->projectMessages(m_projectId);
    ZuMediaProjectClient* owner = client();
    if (!owner)
        return shown;
    // The service hands a sent comment back under the id it gave the
    // sender: until then, and for a refused one, the sent copy shows.
    QSet<quint64> received;
    for (const ZuNetMessage* message : qAsConst(shown))
        received.insert(message->m_id);
    bool added = false;
    for (ZuNetMessage* message : center->selectMessages(kProjectChatLine, owner->userId(), owner->userId(), false)) {
        if (message->m_projectId == m_projectId && (message->m_id == 0 || !received.contains(message->m_id))) {
            shown.append(message);
            added = true;
        }
    }
    if (added) {
        std::stable_sort(shown.begin(), shown.end(), [](const ZuNetMessage* a, const ZuNetMessage* b) {
            return quint64(a->m_date) < quint64(b->m_date);
        });
    }
    return shown;
}

bool CovaProjectChatView::concerns(const ZuNetMessage* message) const
{
    return message && message->m_projectId == m_projectId;
}
