/*
 * Turns a user's metadata and one message into the texts and values of a list row. updateFromMeta
 * walks a table that pairs each metadata key with a setter of the base class, and metaSource
 * supplies the metadata from the client for the row's id. setMessage copies the fields it needs,
 * so the row does not depend on the message afterwards.
 */
#include "cova/social/covafriendtableitem.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "views/zutablemodel.h"

#include <QDateTime>

namespace {
// The profile keys a row reads and the row text each fills.
struct FriendProfileKey
{
    const char* key;
    void (CovaBuddyTableItem::*set)(const QString&);
};
// The profile page writes the city beside the country ("location").
const FriendProfileKey kFriendItemProfileKeys[] = {
    {"city", &CovaBuddyTableItem::setCity},
    {"location", &CovaBuddyTableItem::setLocation},
    {"language", &CovaBuddyTableItem::setLanguage},
    {"instruments", &CovaBuddyTableItem::setInstruments},
    {"about", &CovaBuddyTableItem::setAbout},
    {"band", &CovaBuddyTableItem::setBand},
    {"skills", &CovaBuddyTableItem::setSkills},
    {"genre", &CovaBuddyTableItem::setGenre},
};
} // namespace

CovaFriendTableItem::CovaFriendTableItem(ZuTableModel* model, ZuMediaProjectClient* client)
    : CovaBuddyTableItem(model)
    , m_client(client)
    , m_model(model)
{
}

CovaFriendTableItem::~CovaFriendTableItem() = default;

void CovaFriendTableItem::updateFromMeta()
{
    // Only a client that is logged out stops the update; without a client the loop still runs, and
    // metaSource then supplies an empty string.
    if (m_client && !m_client->isLoggedIn())
        return;
    for (const FriendProfileKey& entry : kFriendItemProfileKeys)
        (this->*entry.set)(metaValue(QLatin1String(entry.key)));
}

void CovaFriendTableItem::setMessage(const ZuNetMessage* message)
{
    if (!message)
        return;
    m_messageType = message->m_type;
    m_messageText = message->m_text;
    m_projectId = message->m_projectId;
    m_messageId = message->m_id;
    m_date = quint64(message->m_date);
}

QString CovaFriendTableItem::dateText() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(m_date), Qt::LocalTime).toString(Qt::TextDate);
}

void CovaFriendTableItem::setNewMessage(bool flag)
{
    m_newMessage = flag;
    // An empty parent list tells the views that the whole model may have changed, so the row need
    // not know its own index.
    if (m_model)
        emit m_model->layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::NoLayoutChangeHint);
}

QString CovaFriendTableItem::metaSource()
{
    return m_client ? m_client->userMeta(quint64(id())) : QString();
}
