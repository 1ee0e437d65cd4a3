// ZuMediaProjectClient: buddies and messages. Known users, the buddy list
// and searches, peers, messages with the actions they carry, and chats.
#include "cloud/zumediaprojectclient.h"

#include "cloud/zucloudprotocol.h"
#include "cloud/zunetchat.h"
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"

#include <QDateTime>

namespace {

// Request codes of buddies, peers, chats and messages.
constexpr int kRequestBuddies = 3;
constexpr int kRequestChats = 5;
constexpr int kRequestProjectMembers = 20;
constexpr int kRequestSearchUsers = 21;
constexpr int kRequestPeerAddress = 22;
constexpr int kRequestConnectBuddy = 26;
constexpr int kRequestRemoveBuddy = 27;
constexpr int kRequestCreateChat = 30;
constexpr int kRequestChatLine = 31;
constexpr int kRequestChatEntries = 32;
constexpr int kRequestUserById = 33;
constexpr int kRequestUserByName = 34;
constexpr int kRequestSendMessage = 35;
// The service's code of a request that names nothing it knows.
constexpr char kNotFoundCode[] = "544";

// Message types the client acts on when sending.
constexpr int kMessagePlain = 1;
// Both plain types take the same path in handleMessage(): they go out through sendMessage() and
// are kept when they could not be delivered. The other types below go with an action or are not
// sent.
constexpr int kMessagePlainOther = 2;
constexpr int kMessageFriendRequest = 9;
constexpr int kMessageFriendAccepted = 10;
constexpr int kMessageInvitationRejected = 11;
constexpr int kMessageFriendshipEnded = 12;
constexpr int kMessageJoinedProject = 13;
constexpr int kMessageRefused = 14;
constexpr int kMessageRefusedOther = 15;
// Received by the other clients' poll under the name kMessageProjectRemoved; the two numbers
// belong together.
constexpr int kMessageProjectDeleted = 16;
constexpr int kMessageLeftProject = 17;

constexpr char kChatKind[] = "Chat";
constexpr char kInboxFileName[] = "/inbox.xml";
constexpr char kOutboxFileName[] = "/outbox.xml";

// A message cache in a user folder; none without the folder.
QString messageCachePath(const QString& userFolder, const char* fileName)
{
    // An empty folder must give an empty path. Appending regardless would produce "/inbox.xml", a
    // file in the root of the file system.
    return userFolder.isEmpty() ? QString() : userFolder + QLatin1String(fileName);
}

// One "buddy" element of a reply.
struct BuddyEntry
{
    qint64 id = -1;
    QString name;
    int love12 = 0;
    int love21 = 0;
    bool online = false;
    QString meta;
    qint64 date = 0;
    qint64 initiator = 0;
};

// A missing element, an empty text, letters or a number too large for an int give 0. With " 2 "
// the result is 2, with "x" it is 0, so a caller cannot tell a bad value from a real zero.
int int32Of(const QDomElement& parent, const char* name)
{
    bool ok = false;
    const int value = parent.firstChildElement(QLatin1String(name)).text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Only reads and does not judge: an entry without a usable id or name comes back as it is, and
// each caller decides what to skip. Only the exact text "true" counts as online.
BuddyEntry readBuddyEntry(const QDomElement& element)
{
    BuddyEntry entry;
    entry.id = ZuCloudProtocol::numberOf(element, QStringLiteral("id"));
    entry.name = element.firstChildElement(QStringLiteral("name")).text();
    entry.love12 = int32Of(element, "love12");
    entry.love21 = int32Of(element, "love21");
    entry.online = element.firstChildElement(QStringLiteral("online")).text() == QLatin1String("true");
    entry.meta = element.firstChildElement(QStringLiteral("meta")).text();
    entry.date = ZuCloudProtocol::numberOf(element, QStringLiteral("date"));
    entry.initiator = int32Of(element, "initiator");
    return entry;
}

} // namespace

// Acts only for the peer whose address requestPeerAddress() obtained last; after clearPeer() no
// user id but 0 matches. The reply is not read here, so m_hostAddress and the user's record stay
// as they are.
void ZuMediaProjectClient::repeatPeerAddressRequest(quint64 userId)
{
    if (userId != m_peerId)
        return;
    call(kRequestPeerAddress, payload(kRequestPeerAddress, {QString::number(userId)}), true);
}

void ZuMediaProjectClient::clearPeer()
{
    m_peerId = 0;
    m_hostAddress.clear();
}

// Here 0 stands for the user who is logged in, whereas buddyById() takes 0 as no user. For an id
// not yet known this may send a request; a user who cannot be found gives an empty name.
QString ZuMediaProjectClient::nameOfBuddy(quint64 userId)
{
    if (userId == 0)
        return m_userName;
    ZuMediaProjectBuddy* user = buddyById(userId);
    return user ? user->m_name : QString();
}

// Compares names exactly, upper and lower case included. Unlike ids, unknown names are not
// remembered, so each call with such a name asks the service again.
ZuMediaProjectBuddy* ZuMediaProjectClient::buddyByName(const QString& name)
{
    if (m_loggedIn && m_ownBuddy && name == m_userName)
        return m_ownBuddy;
    for (ZuMediaProjectBuddy* user : qAsConst(m_knownUsers)) {
        if (user->m_name == name)
            return user;
    }
    return userInfoByName(name);
}

// Searches the own record, then the known users, then the service. The returned pointer belongs to
// the client and is valid until the user is forgotten or the session ends; callers must not delete
// it.
ZuMediaProjectBuddy* ZuMediaProjectClient::buddyById(quint64 userId)
{
    if (userId == 0)
        return nullptr;
    if (m_loggedIn && m_ownBuddy && userId == m_userId)
        return m_ownBuddy;
    if (ZuMediaProjectBuddy* user = knownUserById(userId))
        return user;
    // Lists name their rows by id: a user the service does not know is
    // asked for once per session, not once per row and rebuild. A request
    // that failed on the way is tried again at the next need.
    if (m_unknownUserIds.contains(userId))
        return nullptr;
    bool noSuchUser = false;
    ZuMediaProjectBuddy* user = userInfoById(userId, &noSuchUser);
    // The note is taken back by readUserInfo() when the user turns up after all, and clearUsers()
    // drops all notes at the end of the session.
    if (noSuchUser)
        m_unknownUserIds.insert(userId);
    return user;
}

// Looks only at what is already in memory and sends no request, so it can be used inside loops and
// right after a reply without setting off another one.
ZuMediaProjectBuddy* ZuMediaProjectClient::knownUserById(quint64 userId) const
{
    for (ZuMediaProjectBuddy* user : m_knownUsers) {
        if (user->m_id == userId)
            return user;
    }
    return nullptr;
}

// Asks the service even when the user is already known, which makes it a refresh as well.
// noSuchUser may be null; it becomes true only when the service has answered: a reply without a
// usable user and without an error, or an error containing 544, sets it, while a lost connection
// or another error leaves it false.
ZuMediaProjectBuddy* ZuMediaProjectClient::userInfoById(quint64 userId, bool* noSuchUser)
{
    if (noSuchUser)
        *noSuchUser = false;
    if (userId == 0)
        return nullptr;
    const QDomElement result
        = call(kRequestUserById, payload(kRequestUserById, {QString::number(userId)}), true);
    if (result.isNull())
        return nullptr;
    ZuMediaProjectBuddy* user = readUserInfo(result);
    // The service answered: with no user, or "not found".
    if (!user && noSuchUser) {
        const QDomElement error = result.firstChildElement(QStringLiteral("error"));
        *noSuchUser = error.isNull() || error.text().contains(QLatin1String(kNotFoundCode));
    }
    return user;
}

ZuMediaProjectBuddy* ZuMediaProjectClient::userInfoByName(const QString& name)
{
    const QDomElement result = call(kRequestUserByName, payload(kRequestUserByName, {name}), true);
    return result.isNull() ? nullptr : readUserInfo(result);
}

// Turns a userinfo reply into a record. A user already known is updated in place, so pointers held
// by lists and views stay valid; a new one is added to the known users and owned by this client. A
// reply without a positive id or without a name changes nothing and gives null.
ZuMediaProjectBuddy* ZuMediaProjectClient::readUserInfo(const QDomElement& result)
{
    const QDomElement info
        = result.firstChildElement(QStringLiteral("success")).firstChildElement(QStringLiteral("userinfo"));
    if (info.isNull())
        return nullptr;
    const qint64 id = ZuCloudProtocol::numberOf(info, QStringLiteral("id"));
    const QString name = info.firstChildElement(QStringLiteral("name")).text();
    const QString meta = info.firstChildElement(QStringLiteral("meta")).text();
    const qint64 date = ZuCloudProtocol::numberOf(info, QStringLiteral("date"));
    if (id <= 0 || name.isEmpty())
        return nullptr;
    ZuMediaProjectBuddy* user = knownUserById(quint64(id));
    if (user) {
        user->setMeta(meta);
        // A date of 0 counts as not given and must not wipe out the one the record already has.
        if (date != 0)
            user->m_date = date;
    } else {
        user = new ZuMediaProjectBuddy(name, quint64(id), false, this);
        user->m_date = date;
        user->setMeta(meta);
        m_knownUsers.append(user);
    }
    // A search by name can bring a user whose id had been noted as unknown. Without this line
    // buddyById() could refuse that id again once the record is forgotten.
    m_unknownUserIds.remove(quint64(id));
    const QDomElement buddy = info.firstChildElement(QStringLiteral("buddy"));
    // The buddy element is there only for users related to this one. Just such a user gets online
    // state and love values from the reply and joins the buddy list.
    if (!buddy.isNull()) {
        const BuddyEntry entry = readBuddyEntry(buddy);
        user->m_online = entry.online;
        user->m_love12 = entry.love12;
        user->m_love21 = entry.love21;
        // Who asked, where the reply says: a request's row offers its answer.
        if (!buddy.firstChildElement(QStringLiteral("initiator")).isNull())
            user->m_initiator = entry.initiator == id;
        if (!m_buddyList.contains(user)) {
            m_buddyList.append(user);
            emit buddiesListChanged();
        }
    }
    emit userListChanged();
    return user;
}

// Asks the service only while nothing is known: a filled list is returned as it is, and
// m_noBuddies records that the service has answered with an empty one. Without that flag a user
// without buddies would cause a request at each call. A failed request sets neither, so the next
// call tries again.
QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::buddies()
{
    if (!m_buddyList.isEmpty() || m_noBuddies || !m_loggedIn)
        return m_buddyList;
    QList<ZuMediaProjectBuddy*> listed;
    // Online states of users already known are left alone here, because the poll keeps them up to
    // date; users created by this call take theirs from the reply.
    if (!fetchBuddies(&listed, false))
        return m_buddyList;
    if (listed.isEmpty()) {
        m_noBuddies = true;
        return m_buddyList;
    }
    m_buddyList = listed;
    emit userListChanged();
    return m_buddyList;
}

// Appends to the caller's list and leaves m_buddyList untouched, which lets refreshBuddies()
// compare the old list with the new one. False means that no success came; a success without
// buddies gives true and an empty list.
bool ZuMediaProjectClient::fetchBuddies(QList<ZuMediaProjectBuddy*>* listed, bool takeOnline)
{
    const QDomElement success
        = call(kRequestBuddies, payload(kRequestBuddies, {}), true).firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return false;
    const QDomNodeList elements = success.elementsByTagName(QStringLiteral("buddy"));
    for (int i = 0; i < elements.size(); ++i) {
        const BuddyEntry entry = readBuddyEntry(elements.at(i).toElement());
        // The user's own entry is skipped, since the own record lives outside these lists, and so
        // are entries without a usable id or name.
        if (entry.id <= 0 || quint64(entry.id) == m_userId || entry.name.isEmpty())
            continue;
        ZuMediaProjectBuddy* user = knownOrNewUser(entry.name, quint64(entry.id), entry.online);
        if (takeOnline)
            user->m_online = entry.online;
        user->m_love12 = entry.love12;
        user->m_love21 = entry.love21;
        // True when the listed user was the one who asked: entry id 9 with initiator 9 is a
        // request waiting for an answer from this side.
        user->m_initiator = entry.initiator == entry.id;
        user->setMeta(entry.meta);
        if (entry.date != 0)
            user->m_date = entry.date;
        listed->append(user);
    }
    return true;
}

// Always asks the service, whatever buddies() has stored, and replaces the list only after a
// success. Users who drop out of the buddy list stay among the known users, so names in other
// lists can still be resolved.
bool ZuMediaProjectClient::refreshBuddies()
{
    if (!m_loggedIn)
        return false;
    // A new friend's online state came to nobody: the reply tells it.
    QList<ZuMediaProjectBuddy*> listed;
    if (!fetchBuddies(&listed, true))
        return false;
    // Users the service no longer relates to this one: no friendship left.
    for (ZuMediaProjectBuddy* user : qAsConst(m_buddyList)) {
        if (!listed.contains(user)) {
            user->m_love12 = 0;
            user->m_love21 = 0;
            user->m_initiator = false;
        }
    }
    m_buddyList = listed;
    // Kept in step with the list, so that buddies() does not ask again right after a refresh that
    // came back empty.
    m_noBuddies = listed.isEmpty();
    emit buddiesListChanged();
    emit userListChanged();
    return true;
}

// Reads the whole batch first and sets two flags, so three accepted friendships in one poll cause
// one refresh and not three. timerEvent() calls this before it announces the messages.
void ZuMediaProjectClient::followReceivedMessages(const QList<ZuNetMessage*>& messages)
{
    bool friendshipsChanged = false;
    bool projectJoined = false;
    for (const ZuNetMessage* message : messages) {
        switch (message->m_type) {
        case kMessageFriendRequest:
        case kMessageFriendAccepted:
        case kMessageInvitationRejected:
        case kMessageFriendshipEnded:
            // The friendship changed on the other side.
            friendshipsChanged = true;
            break;
        case kMessageJoinedProject:
            // A joined project without an id gives nothing to look for, so it does not cause a
            // fetch; one message with an id is enough for the batch.
            projectJoined = projectJoined || message->m_projectId != 0;
            break;
        default:
            break;
        }
    }
    if (friendshipsChanged)
        refreshBuddies();
    if (projectJoined)
        fetchNewCloudProjects();
}

// Name and online state are used for a new record only. A user already known is returned
// unchanged, and callers that want fresher values set them on the result.
ZuMediaProjectBuddy* ZuMediaProjectClient::knownOrNewUser(const QString& name, quint64 userId, bool online)
{
    if (ZuMediaProjectBuddy* user = knownUserById(userId))
        return user;
    auto* user = new ZuMediaProjectBuddy(name, userId, online, this);
    m_knownUsers.append(user);
    return user;
}

// The first call for a project asks for its members and stores their ids in the project's record;
// later calls build the list from those ids without a request. The logged-in user is left out. An
// unknown project, a failed request and a project without other members all give an empty list.
QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::projectBuddies(quint64 projectId)
{
    QList<ZuMediaProjectBuddy*> result;
    if (!m_loggedIn || projectId == 0)
        return result;
    ZuMediaProjectProperties* record = cloudProjectById(projectId);
    if (!record)
        return result;
    if (!record->membersKnown()) {
        const QDomElement success
            = call(kRequestProjectMembers, payload(kRequestProjectMembers, {QString::number(projectId)}), true)
                  .firstChildElement(QStringLiteral("success"));
        if (success.isNull())
            return {};
        QList<quint64> ids;
        const QDomNodeList elements = success.elementsByTagName(QStringLiteral("buddy"));
        for (int i = 0; i < elements.size(); ++i) {
            const BuddyEntry entry = readBuddyEntry(elements.at(i).toElement());
            if (entry.id <= 0 || quint64(entry.id) == m_userId)
                continue;
            // The id is kept even when the entry has no name to make a user from. With 5 named and
            // 6 unnamed the record holds 5 and 6; the loop below then adds 6 if that user is
            // already known.
            ids.append(quint64(entry.id));
            if (entry.name.isEmpty())
                continue;
            ZuMediaProjectBuddy* user = knownOrNewUser(entry.name, quint64(entry.id), entry.online);
            user->m_love12 = entry.love12;
            user->m_love21 = entry.love21;
            if (entry.date != 0)
                user->m_date = entry.date;
            user->setMeta(entry.meta);
            result.append(user);
        }
        // The record stores ids and not pointers, because a user can be forgotten and deleted
        // while the project stays. Each call therefore looks the users up again.
        record->setMemberIds(ids);
    }
    for (quint64 id : record->memberIds()) {
        ZuMediaProjectBuddy* user = knownUserById(id);
        // On the first call the named members are in the result already; the test keeps them from
        // appearing twice.
        if (user && !result.contains(user))
            result.append(user);
    }
    return result;
}

QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::projectBuddiesOfProject(ZuMediaProject* project)
{
    return projectBuddies(project ? quint64(project->projectId()) : 0);
}

// The same text as last time is answered from the stored list, with the signal but without a
// request. A new text clears the old hits before anything can fail, so results of an earlier
// search are not shown under the new text. The own user is not among the hits.
QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::searchUsers(const QString& text)
{
    if (text == m_lastSearchText) {
        emit searchUsersListChanged();
        return m_searchList;
    }
    m_searchList.clear();
    m_lastSearchText = text;
    if (!m_loggedIn || text.isEmpty())
        return m_searchList;
    const QDomElement success
        = call(kRequestSearchUsers, payload(kRequestSearchUsers, {text}), true).firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return m_searchList;
    const QDomNodeList ids = success.elementsByTagName(QStringLiteral("id"));
    QList<quint64> found;
    for (int i = 0; i < ids.size(); ++i) {
        bool ok = false;
        const quint64 id = ids.at(i).toElement().text().trimmed().toULongLong(&ok);
        // Texts that are not a number, zero and the own id are passed over. The ids come from
        // elements at any depth of the reply, in its order, which the list keeps.
        if (ok && id > 0 && id != m_userId)
            found.append(id);
    }
    // The look-ups below may send requests; the reply's nodes are read first.
    for (quint64 id : qAsConst(found)) {
        // Only users not known yet cost a request of their own here; a user the service cannot
        // name is left out.
        if (ZuMediaProjectBuddy* user = buddyById(id))
            m_searchList.append(user);
    }
    emit searchUsersListChanged();
    return m_searchList;
}

QList<ZuMediaProjectBuddy*> ZuMediaProjectClient::searchUsersList() const
{
    return m_searchList;
}

QString ZuMediaProjectClient::lastSearchText() const
{
    return m_lastSearchText;
}

// Restricted to the own record and the buddies: a user merely known, for instance from a search,
// gives null even though knownUserById() would find him. May load the buddy list first.
ZuMediaProjectBuddy* ZuMediaProjectClient::buddyInList(quint64 userId)
{
    if (m_loggedIn && userId == m_userId)
        return m_ownBuddy;
    for (ZuMediaProjectBuddy* user : buddies()) {
        if (user->m_id == userId)
            return user;
    }
    return nullptr;
}

QString ZuMediaProjectClient::buddyNameInList(quint64 userId)
{
    if (m_loggedIn && userId == m_userId)
        return m_userName;
    ZuMediaProjectBuddy* user = buddyInList(userId);
    return user ? user->m_name : QString();
}

bool ZuMediaProjectClient::isUserOnline(quint64 userId)
{
    // Called for its effect: it loads the buddy list if that has not happened yet, and with it the
    // records and online states that the next line looks up.
    buddies();
    ZuMediaProjectBuddy* user = knownUserById(userId);
    return user && user->m_online;
}

void ZuMediaProjectClient::requestPeerAddress(ZuMediaProjectBuddy* buddy)
{
    if (!m_loggedIn || !buddy)
        return;
    // The id is copied before the request, as it is needed afterwards, when the record may no
    // longer exist.
    const quint64 id = buddy->m_id;
    const QDomElement success
        = call(kRequestPeerAddress, payload(kRequestPeerAddress, {QString::number(id)}), true)
              .firstChildElement(QStringLiteral("success"));
    const QString address = success.firstChildElement(QStringLiteral("ip")).text();
    // Without an address the former peer stays in force; m_peerId changes only together with a
    // usable answer.
    if (address.isEmpty())
        return;
    // The record may have gone while the request ran.
    if (m_knownUsers.contains(buddy) || buddy == m_ownBuddy)
        buddy->m_address.setAddress(address);
    m_peerId = id;
}

void ZuMediaProjectClient::setUserOnline(quint64 userId, bool online)
{
    // Fetches the user first, so that somebody who is not known yet also gets a record. The state
    // is set after this call because the reply may carry an online value of its own, and the
    // poll's message is to win.
    userInfoById(userId);
    ZuMediaProjectBuddy* user = knownUserById(userId);
    if (!user)
        return;
    user->m_online = online;
    if (!user->m_name.isEmpty()) {
        emit onlineStateChanged(user->m_name);
        reportMessage((online ? tr("%1 is online.") : tr("%1 is offline.")).arg(user->m_name), 1);
    }
    emit userListChanged();
}

// Empties the lists that merely point to users before the users themselves are deleted. Each
// pointer handed out earlier is invalid afterwards, so this belongs to the end of a session.
void ZuMediaProjectClient::clearUsers()
{
    m_buddyList.clear();
    m_searchList.clear();
    m_lastSearchText.clear();
    qDeleteAll(m_knownUsers);
    m_knownUsers.clear();
    // Users waiting for their queued deletion go now. When the queued call arrives later, it finds
    // an empty list and does nothing.
    deleteRetiredUsers();
    delete m_ownBuddy;
    m_ownBuddy = nullptr;
    m_unknownUserIds.clear();
    // A new log-in may have buddies again.
    m_noBuddies = false;
    clearChats();
}

QString ZuMediaProjectClient::userAudioFileName(quint64 userId)
{
    return nameOfBuddy(userId == 0 ? m_userId.load() : userId) + QStringLiteral(".wav");
}

// Serves both for asking and for accepting: the service's reply tells how the two users now stand
// to each other, and the local records take that over. The six numbered messages tell which part
// of the reply was unusable.
bool ZuMediaProjectClient::connectBuddy(quint64 userId, const QString& text)
{
    if (!m_loggedIn)
        return false;
    const QDomElement success
        = call(kRequestConnectBuddy, payload(kRequestConnectBuddy, {QString::number(userId), text}), true)
              .firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return false;
    auto fail = [this](const char* message) {
        reportMessage(tr(message), 0);
        return false;
    };
    const qint64 id1 = ZuCloudProtocol::numberOf(success, QStringLiteral("id1"));
    if (id1 <= 0)
        return fail("Connect 1: Server communication error!");
    const qint64 id2 = ZuCloudProtocol::numberOf(success, QStringLiteral("id2"));
    if (id2 <= 0)
        return fail("Connect 2: Server communication error!");
    // Zero is an accepted value here, so the presence of the element is tested separately from its
    // number.
    if (success.firstChildElement(QStringLiteral("love12")).isNull())
        return fail("Connect 3: Server communication error!");
    const qint64 love12 = ZuCloudProtocol::numberOf(success, QStringLiteral("love12"));
    if (love12 < 0)
        return fail("Connect 4: Server communication error!");
    if (success.firstChildElement(QStringLiteral("love21")).isNull())
        return fail("Connect 5: Server communication error!");
    const qint64 love21 = ZuCloudProtocol::numberOf(success, QStringLiteral("love21"));
    if (love21 < 0)
        return fail("Connect 6: Server communication error!");
    // The reply speaks from id1's side; the record holds the view from the other user.
    bool otherIsId2 = false;
    if (quint64(id2) == m_userId)
        otherIsId2 = false;
    else if (quint64(id1) == m_userId)
        otherIsId2 = true;
    else
        return fail("Connect: id not found!");
    // Suppose the own id is 7 and the reply has id1 = 7, id2 = 9, love12 = 1 and love21 = 0. The
    // other user is then 9, and the record gets 0 for love12 and 1 for love21, as seen from 9. Had
    // 7 been id2, the values would be taken over unswapped.
    const quint64 other = quint64(otherIsId2 ? id2 : id1);
    const int theirs12 = int(otherIsId2 ? love21 : love12);
    const int theirs21 = int(otherIsId2 ? love12 : love21);
    ZuMediaProjectBuddy* known = knownUserById(other);
    ZuMediaProjectBuddy* listed = nullptr;
    for (ZuMediaProjectBuddy* user : qAsConst(m_buddyList)) {
        if (user->m_id == other) {
            listed = user;
            break;
        }
    }
    // Both look-ups usually lead to the same record, and writing it twice changes nothing; either
    // pointer may be null. With no record at all the connection still counts as made, but no
    // signal is sent.
    for (ZuMediaProjectBuddy* user : {known, listed}) {
        if (user) {
            user->m_love12 = theirs12;
            user->m_love21 = theirs21;
        }
    }
    if (known || listed)
        emit userListChanged();
    return true;
}

// Local records change only after the service has agreed. From then on pointers to this user are
// about to become invalid, so a caller that needs the name must copy it first.
bool ZuMediaProjectClient::removeBuddy(quint64 userId, const QString& text)
{
    if (!m_loggedIn)
        return false;
    const QDomElement result
        = call(kRequestRemoveBuddy, payload(kRequestRemoveBuddy, {QString::number(userId), text}), true);
    if (result.firstChildElement(QStringLiteral("success")).isNull())
        return false;
    removeBuddyFromOwnProject(userId);
    forgetUser(userId);
    return true;
}

// Takes the user out of the lists at once but deletes the record later. The matches are collected
// before the removal, because a list must not shrink while it is being walked.
void ZuMediaProjectClient::forgetUser(quint64 userId)
{
    QList<ZuMediaProjectBuddy*> gone;
    for (ZuMediaProjectBuddy* user : qAsConst(m_knownUsers)) {
        if (user->m_id == userId && !gone.contains(user))
            gone.append(user);
    }
    for (ZuMediaProjectBuddy* user : qAsConst(m_buddyList)) {
        // Most records are in both lists; the contains() test keeps each one once in the
        // collection, since a second entry would be deleted twice.
        if (user->m_id == userId && !gone.contains(user))
            gone.append(user);
    }
    if (gone.isEmpty())
        return;
    for (ZuMediaProjectBuddy* user : qAsConst(gone)) {
        m_buddyList.removeAll(user);
        m_searchList.removeAll(user);
        m_knownUsers.removeAll(user);
    }
    // Views still hold copies of the lists: they hear of the change first,
    // and the records go with the next round of posted events (or with the
    // other users at log-out).
    emit buddiesListChanged();
    emit searchUsersListChanged();
    emit projectBuddiesListChanged();
    emit userListChanged();
    m_retiredUsers.append(gone);
    // The slot is found by its name at run time, so renaming it without changing this string would
    // compile but no longer free the records. Several users forgotten in a row are freed by the
    // first call; the later ones find the list empty.
    QMetaObject::invokeMethod(this, "deleteRetiredUsers", Qt::QueuedConnection);
}

void ZuMediaProjectClient::deleteRetiredUsers()
{
    qDeleteAll(m_retiredUsers);
    m_retiredUsers.clear();
}

// Messages and chats.

QList<ZuNetMessage*> ZuMediaProjectClient::receivedMessages()
{
    return m_messages->receivedMessages();
}

QList<ZuNetMessage*> ZuMediaProjectClient::sentMessages()
{
    return m_messages->sentMessages();
}

// Only transmits: storing and announcing are left to handleMessage(), and the message stays with
// the caller. After a failure the message is unchanged; after a success it carries the service's
// id and date where the reply gives them.
bool ZuMediaProjectClient::sendMessage(ZuNetMessage* message)
{
    if (!m_loggedIn || !message)
        return false;
    QString text = message->text();
    // These characters have a meaning in the request's markup, so look-alikes take their place:
    // "a<b & c" goes out as "a(b + c". Only the copy is changed; the message keeps the text as it
    // was written.
    text.replace(QLatin1Char('&'), QLatin1Char('+'));
    text.replace(QLatin1Char('<'), QLatin1Char('('));
    text.replace(QLatin1Char('>'), QLatin1Char(')'));
    const QDomElement success
        = call(kRequestSendMessage,
               payload(kRequestSendMessage,
                       {QString::number(message->m_type), QString::number(message->m_receiverId), text,
                        QString::number(message->m_replyId), QString::number(message->m_projectId)}),
               false)
              .firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return false;
    const qint64 date = ZuCloudProtocol::numberOf(success, QStringLiteral("date"));
    // Without a date from the service the local clock has to do, so a sent message is never left
    // undated.
    message->m_date = date > 0 ? date : QDateTime::currentMSecsSinceEpoch();
    const qint64 id = ZuCloudProtocol::numberOf(success, QStringLiteral("id"));
    if (id > 0)
        message->m_id = quint64(id);
    return true;
}

// Plain messages are transmitted and kept even when that fails; the other types first carry out
// their action, and only its success puts them into the outbox. A message that is kept passes to
// the cache through addSent(), while a refused or failed one is deleted here, so the caller must
// not use the pointer afterwards. With act false nothing is touched.
bool ZuMediaProjectClient::handleMessage(ZuNetMessage* message, bool act)
{
    if (!message || !act)
        return false;
    const int type = message->m_type;
    if (type == kMessagePlain || type == kMessagePlainOther) {
        const bool sent = sendMessage(message);
        if (!sent && !m_loggedIn) {
            // No user, no outbox to keep it in.
            delete message;
            return false;
        }
        // A line sent again takes the place of its refused copy.
        if (ZuNetMessage* earlier = undeliveredCopyOf(message))
            m_messages->removeMessage(earlier);
        if (!sent) {
            // Kept as not delivered: id 0, dated now.
            message->m_id = 0;
            if (message->m_date == 0)
                message->m_date = QDateTime::currentMSecsSinceEpoch();
            m_messages->addSent(message);
            return false;
        }
        m_messages->addSent(message);
        emit messageSent(message);
        return true;
    }
    if (type == kMessageRefused || type == kMessageRefusedOther) {
        delete message;
        return false;
    }
    QString defaultText;
    bool done = false;
    switch (type) {
    case kMessageFriendRequest:
        // The request of the action carries the message's text itself, so these types do not go
        // through sendMessage() as well; the other side would otherwise hear of it twice.
        done = connectBuddy(message->m_receiverId, message->text());
        defaultText = tr("%1 wants to be friends with you.").arg(m_userName);
        break;
    case kMessageFriendAccepted:
        done = connectBuddy(message->m_receiverId, message->text());
        defaultText = tr("%1 is now friends with you.").arg(m_userName);
        break;
    case kMessageInvitationRejected:
        done = removeBuddy(message->m_receiverId, message->text());
        defaultText = tr("%1 has rejected your invitation.").arg(m_userName);
        break;
    case kMessageFriendshipEnded:
        done = removeBuddy(message->m_receiverId, message->text());
        defaultText = tr("%1 has ended friendship with you.").arg(m_userName);
        break;
    case kMessageJoinedProject:
    case kMessageProjectDeleted:
    case kMessageLeftProject:
        done = actOnProjectMessage(message, &defaultText);
        break;
    default:
        // Status records and the types without action are not sent here.
        return false;
    }
    if (!done) {
        delete message;
        return false;
    }
    // The default text is filled in after the action, so the service has received the text as the
    // user left it, possibly empty. It serves the copy in the outbox.
    if (message->text().isEmpty())
        message->setText(defaultText);
    m_messages->addSent(message);
    emit messageSent(message);
    return true;
}

// Finds an earlier attempt at the same line: not delivered, with equal type, receiver, project and
// text. The date is not compared, since a new attempt has another one, and the message itself is
// excluded.
ZuNetMessage* ZuMediaProjectClient::undeliveredCopyOf(const ZuNetMessage* message)
{
    for (ZuNetMessage* held : m_messages->sentMessages()) {
        if (held != message && held->m_id == 0 && held->m_type == message->m_type
            && held->m_receiverId == message->m_receiverId && held->m_projectId == message->m_projectId
            && held->m_text == message->m_text)
            return held;
    }
    return nullptr;
}

// Carries out the project side of a message. Names are copied before each action, because records
// and even the project may be gone afterwards; defaultText is written only on success.
bool ZuMediaProjectClient::actOnProjectMessage(ZuNetMessage* message, QString* defaultText)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ZuMediaProject* open = handler ? handler->currentProject() : nullptr;
    const quint64 projectId = message->m_projectId;
    switch (message->m_type) {
    case kMessageJoinedProject: {
        // Members are added to the open project, and only from the buddy list. Without an open
        // project the list is not even asked for.
        ZuMediaProjectBuddy* receiver = open ? buddyInList(message->m_receiverId) : nullptr;
        if (!receiver)
            return false;
        const QString name = receiver->m_name;
        if (!addProjectMember(open, receiver, message->text()))
            return false;
        *defaultText = tr("%1 has joined project %2").arg(name, open->nodeName());
        return true;
    }
    case kMessageProjectDeleted: {
        // Only the project that is open right now needs this; deleting another one leaves the
        // current work and its synchronisation alone.
        if (projectId != 0 && openProjectCloudId() == projectId) {
            // Its local file keeps the edits; the stop closes only a saved project.
            saveCurrentProject();
            stopSync();
        }
        ZuMediaProjectProperties* record = cloudProjectByIdFetched(projectId);
        if (!record) {
            reportMessage(tr("The project can not be deleted because it is not known in the cloud."), 0);
            return false;
        }
        const QString name = record->name();
        if (!deleteProject(projectId, message->text()))
            return false;
        *defaultText = tr("Project %1 has been deleted.").arg(name);
        return true;
    }
    case kMessageLeftProject: {
        // An id of 0 in the message means the open project. With project 12 open, 0 and 12 both
        // act on it, while 13 is refused.
        if (!open || (projectId != 0 && quint64(open->projectId()) != projectId))
            return false;
        ZuMediaProjectBuddy* receiver = buddyInList(message->m_receiverId);
        if (!receiver)
            return false;
        const QString name = receiver->m_name;
        const QString project = open->nodeName();
        if (!removeProjectMember(quint64(open->projectId()), message->m_receiverId, message->text()))
            return false;
        *defaultText = tr("%1 has left project %2.").arg(name, project);
        return true;
    }
    default:
        return false;
    }
}

// Looks only at projects the user owns and whose members are already known, so no member lists are
// requested for it. It ends at the first match.
void ZuMediaProjectClient::removeBuddyFromOwnProject(quint64 userId)
{
    for (ZuMediaProjectProperties* record : cloudProjects()) {
        if (quint64(record->ownerId()) == m_userId && record->membersKnown()
            && record->memberIds().contains(userId)) {
            // Acts only when that project is open.
            removeProjectMember(quint64(record->id()), userId, QString());
            return;
        }
    }
}

bool ZuMediaProjectClient::removeMessages(int type, const QString& text, qint64 date, bool inReceived, bool inSent)
{
    return m_messages->removeMessages(type, text, date, inReceived, inSent);
}

bool ZuMediaProjectClient::removeMessageById(quint64 messageId, bool inReceived, bool inSent)
{
    return m_messages->removeMessageById(messageId, inReceived, inSent);
}

bool ZuMediaProjectClient::clearMessages(bool received, bool sent)
{
    return m_messages->clearMessages(received, sent);
}

// Returns the new chat's id, or 0 for each kind of failure. The chat is not added to m_chatList
// here; chatById() loads the list again when it meets an id it does not have.
quint64 ZuMediaProjectClient::createChat(const QString& name, quint64 projectId)
{
    if (!m_loggedIn)
        return 0;
    const QDomElement result
        = call(kRequestCreateChat, payload(kRequestCreateChat, {name, QString::number(projectId)}), true);
    if (result.isNull())
        return 0;
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        reportMessage(tr("Create chat: Server Reply error (1)!"), 0);
        return 0;
    }
    const qint64 id = ZuCloudProtocol::numberOf(success, QStringLiteral("id"));
    if (id <= 0) {
        reportMessage(tr("Create chat: id error"), 0);
        return 0;
    }
    return quint64(id);
}

bool ZuMediaProjectClient::postChatLine(quint64 chatId, const QString& text)
{
    if (!m_loggedIn)
        return false;
    // The author's name becomes part of the stored line, as "name: text", because chatEntries()
    // reads back nothing but the text. The 0 selects the own name and needs no request.
    const QString line = QStringLiteral("%1: %2").arg(nameOfBuddy(0), text);
    const QDomElement result
        = call(kRequestChatLine, payload(kRequestChatLine, {QString::number(chatId), line}), true);
    return !result.firstChildElement(QStringLiteral("success")).isNull();
}

// A missing element anywhere along the chain yields an empty list and no error. Entries without
// text are left out, so the result can be shorter than count.
QStringList ZuMediaProjectClient::chatEntries(quint64 chatId, int count)
{
    QStringList entries;
    if (!m_loggedIn)
        return entries;
    const QDomElement chat
        = call(kRequestChatEntries, payload(kRequestChatEntries, {QString::number(chatId), QString::number(count)}),
               true)
              .firstChildElement(QStringLiteral("success"))
              .firstChildElement(QStringLiteral("chat"));
    const QDomNodeList elements = chat.elementsByTagName(QStringLiteral("entry"));
    for (int i = 0; i < elements.size(); ++i) {
        const QString text = elements.at(i).toElement().firstChildElement(QStringLiteral("text")).text();
        if (!text.isEmpty())
            entries.append(text);
    }
    return entries;
}

// Asks the service at each call and rebuilds m_chatList from the reply; a failed request leaves it
// empty. The list holds plain pointers, while m_chatRecords owns the chats behind them, including
// those the service no longer lists.
QList<ZuNetChat*> ZuMediaProjectClient::chats()
{
    if (!m_loggedIn)
        return {};
    m_chatList.clear();
    const QDomElement list = call(kRequestChats, payload(kRequestChats, {}), true)
                                 .firstChildElement(QStringLiteral("success"))
                                 .firstChildElement(QStringLiteral("chats"));
    const QDomNodeList elements = list.elementsByTagName(QStringLiteral("chat"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        const QString name = element.firstChildElement(QStringLiteral("name")).text();
        const qint64 id = ZuCloudProtocol::numberOf(element, QStringLiteral("id"));
        if (name.isEmpty() || id <= 0)
            continue;
        const qint64 project = ZuCloudProtocol::numberOf(element, QStringLiteral("projectid"));
        const qint64 owner = ZuCloudProtocol::numberOf(element, QStringLiteral("ownerid"));
        // Records are kept for the session, so pointers from an earlier list stay valid.
        ZuNetChat* chat = nullptr;
        for (const std::unique_ptr<ZuNetChat>& known : m_chatRecords) {
            if (known->m_chatId == quint64(id)) {
                chat = known.get();
                break;
            }
        }
        if (!chat) {
            // The records are held through unique_ptr, so when the container grows only the owning
            // pointers move and the chats stay at their addresses. The zeros are replaced just
            // below.
            m_chatRecords.emplace_back(std::make_unique<ZuNetChat>(name, QLatin1String(kChatKind), quint64(id), 0, 0));
            chat = m_chatRecords.back().get();
        }
        // Written for known and new chats alike, so a renamed chat or a changed owner reaches
        // those who hold the pointer from an earlier list.
        chat->m_name = name;
        chat->m_projectId = project > 0 ? quint64(project) : 0;
        chat->m_ownerId = owner > 0 ? quint64(owner) : 0;
        m_chatList.append(chat);
    }
    return m_chatList;
}

// The first pass searches the present list; if that fails, the list is loaded and searched once
// more. One call thus sends at most one request, but an id that does not exist costs one each
// time.
ZuNetChat* ZuMediaProjectClient::chatById(quint64 chatId)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (ZuNetChat* chat : qAsConst(m_chatList)) {
            if (chat->m_chatId == chatId)
                return chat;
        }
        // Must stay outside the inner loop, because chats() clears and refills the very list that
        // loop walks.
        if (pass == 0)
            chats();
    }
    return nullptr;
}

// After this, chat pointers handed out earlier are invalid. The list of plain pointers is emptied
// before the records that own the chats.
void ZuMediaProjectClient::clearChats()
{
    m_chatList.clear();
    m_chatRecords.clear();
}

// Points to a member of the client: it stays valid as long as the client does and must not be
// deleted by the caller.
ZuHostAddress* ZuMediaProjectClient::hostAddress()
{
    return &m_hostAddress;
}

// Empty while there is no local user folder; a caller has to test for that before it opens the
// file. The same holds for the three paths below, which differ only in folder and file name.
QString ZuMediaProjectClient::localInboxFile()
{
    return messageCachePath(localUserFolder(QString()), kInboxFileName);
}

QString ZuMediaProjectClient::localOutboxFile()
{
    return messageCachePath(localUserFolder(QString()), kOutboxFileName);
}

QString ZuMediaProjectClient::remoteInboxFile()
{
    return messageCachePath(userFolderName(0, QString()), kInboxFileName);
}

QString ZuMediaProjectClient::remoteOutboxFile()
{
    return messageCachePath(userFolderName(0, QString()), kOutboxFileName);
}
