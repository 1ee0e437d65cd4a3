/*
 * Answers the protocol's requests about friends, users, chats and messages, and turns log-ins and
 * log-outs into notices for friends. install() puts the handlers into a table keyed by request
 * code, and the server side then runs them through it. A handler parses the request's positional
 * values, checks ranges and access, reads or changes the store and builds the answer from reply
 * elements. Friendship state is a pair of acceptances, one for each side, and a friendship counts
 * only when both are above zero. Changes to it are announced through queue(), which leaves a
 * message in the store for the other user.
 */
#include "cloudsocialhandlers.h"

#include "clouderrors.h"
#include "cloudreply.h"
#include "cloudrequestcodes.h"
#include "cloudstore.h"

#include <QDateTime>

namespace {

using namespace CloudRequestCodes;

// The store applies this limit before searchUsers() drops the caller's own id, so an answer may
// hold one user fewer.
constexpr int kMaxSearchResults = 50;
constexpr int kMaxChatNameLength = 100;
constexpr int kMaxTextLength = 4000;
constexpr int kMaxChatLines = 1000;

// Message types the service makes and the ones users may send each other.
constexpr int kFirstPlainType = 1;
// sendMessage() accepts types 1 to 4 from users. The types from 5 up lie outside that range, so a
// client cannot send, say, a forged friendship acceptance.
constexpr int kLastPlainType = 4;
// Lies inside the plain range because users send it themselves; with a project id it is copied to
// the project's people.
constexpr int kProjectComment = 2;
constexpr int kOnline = 5;
constexpr int kOffline = 6;
constexpr int kFriendRequest = 9;
constexpr int kFriendAccepted = 10;
constexpr int kInvitationRejected = 11;
constexpr int kFriendshipEnded = 12;

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The text of a message the service makes for a user's action; the
// user's own text when there is one.
QString textOr(const QString& text, const char* format, const QString& name)
{
    // Only the format goes through arg(), so a "%1" that a user typed stays as it is.
    return text.isEmpty() ? QString::fromLatin1(format).arg(name) : text;
}

} // namespace

CloudSocialHandlers::CloudSocialHandlers(CloudStore& store)
    : m_store(store)
{
}

// Runs after the log-in and log-out handlers are in the table: it wraps the entries it finds and
// skips missing ones. A second call on the same table would wrap the wrappers and announce each
// log-in twice. The entries capture this object, so it must outlive them.
void CloudSocialHandlers::install(QHash<int, CloudHandler>& handlers)
{
    using Member = CloudOutcome (CloudSocialHandlers::*)(const CloudRequest&);
    const auto add = [&](int code, Member member) {
        // The first field says that the handler needs a session; these handlers all act for
        // request.userId.
        handlers.insert(code, {true, [this, member](const CloudRequest& request) { return (this->*member)(request); }});
    };
    add(kBuddies, &CloudSocialHandlers::buddies);
    add(kProjectMembers, &CloudSocialHandlers::projectMembers);
    add(kSearchUsers, &CloudSocialHandlers::searchUsers);
    add(kPeerAddress, &CloudSocialHandlers::peerAddress);
    add(kConnectBuddy, &CloudSocialHandlers::connectBuddy);
    add(kRemoveBuddy, &CloudSocialHandlers::removeBuddy);
    add(kUserById, &CloudSocialHandlers::userById);
    add(kUserByName, &CloudSocialHandlers::userByName);
    add(kChats, &CloudSocialHandlers::chats);
    add(kCreateChat, &CloudSocialHandlers::createChat);
    add(kChatLine, &CloudSocialHandlers::chatLine);
    add(kChatEntries, &CloudSocialHandlers::chatEntries);
    add(kSendMessage, &CloudSocialHandlers::sendMessage);

    // A log-in tells the user's friends, and so does the end of the last session.
    if (handlers.contains(kLogin)) {
        // Taken by value, because the insert below replaces the table's entry and the wrapper
        // still has to call the old one.
        const CloudHandler login = handlers.value(kLogin);
        handlers.insert(kLogin, {login.needsSession, [this, login](const CloudRequest& request) {
                                     CloudOutcome outcome = login.run(request);
                                     // The user is known only from the session that the log-in has
                                     // just made. A failed log-in gives 0, which skips both the
                                     // address and the notices.
                                     const qint64 userId = outcome.ok ? m_store.sessionUser(outcome.sessionValue) : 0;
                                     if (userId) {
                                         // Stored before the friends are told, so that a friend
                                         // who reacts to the notice by asking for the address gets
                                         // the new one.
                                         m_store.setAddress(userId, request.remoteAddress);
                                         tellFriends(userId, kOnline);
                                     }
                                     return outcome;
                                 }});
    }
    if (handlers.contains(kLogout)) {
        const CloudHandler logout = handlers.value(kLogout);
        handlers.insert(kLogout, {logout.needsSession, [this, logout](const CloudRequest& request) {
                                      // Looked up before the log-out runs, while the session can
                                      // still name its user.
                                      const qint64 userId = m_store.sessionUser(request.namedSessionId);
                                      CloudOutcome outcome = logout.run(request);
                                      // Checked after the log-out: a user with a second session
                                      // still open stays online, and friends hear nothing.
                                      if (outcome.ok && userId && !m_store.isOnline(userId))
                                          tellFriends(userId, kOffline);
                                      return outcome;
                                  }});
    }
}

// Describes the other user as the first one sees them. If 7 has asked 9 and 9 has not answered, 7
// gets love12 0 and love21 1, while 9 gets love12 1 and love21 0. An unknown user gives empty
// bytes, so lists simply leave that entry out.
QByteArray CloudSocialHandlers::buddyElement(qint64 userId, qint64 otherId, bool withInitiator)
{
    CloudUser other;
    if (!m_store.user(otherId, &other))
        return QByteArray();
    const CloudFriendship pair = m_store.friendship(userId, otherId);
    // Seen from the user: love12 is the other's acceptance, love21 the user's own.
    QByteArray inner = CloudReply::element("id", other.id) + CloudReply::element("name", other.name)
        + CloudReply::element("love12", qint64(pair.buddyLove)) + CloudReply::element("love21", qint64(pair.userLove))
        + CloudReply::element("online", flag(m_store.isOnline(otherId))) + CloudReply::element("meta", other.meta)
        + CloudReply::element("date", other.created);
    if (withInitiator)
        inner += CloudReply::element("initiator", pair.initiator);
    return CloudReply::wrap("buddy", inner);
}

CloudOutcome CloudSocialHandlers::buddies(const CloudRequest& request)
{
    QByteArray list;
    // Pairs are not filtered by acceptance here; the client tells open requests from friendships
    // by the two love values.
    for (qint64 id : m_store.relatedUsers(request.userId))
        list += buddyElement(request.userId, id, true);
    return CloudOutcome::success(list);
}

CloudOutcome CloudSocialHandlers::projectMembers(const CloudRequest& request)
{
    qint64 projectId = 0;
    if (!CloudRequest::decimal(request.values.at(0), &projectId) || projectId <= 0)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    if (!m_store.projectVisible(projectId, request.userId))
        return CloudOutcome::failure(CloudErrors::kDenied);
    QByteArray list;
    for (qint64 id : m_store.projectPeople(projectId))
        list += buddyElement(request.userId, id, false);
    return CloudOutcome::success(list);
}

CloudOutcome CloudSocialHandlers::searchUsers(const CloudRequest& request)
{
    const QString& text = request.values.at(0);
    if (text.isEmpty() || text.size() > kMaxChatNameLength)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    QByteArray found;
    for (qint64 id : m_store.searchPublicUsers(text, kMaxSearchResults)) {
        if (id != request.userId)
            found += CloudReply::element("id", id);
    }
    return CloudOutcome::success(found);
}

// Only friends learn each other's address, and only while the other is online.
CloudOutcome CloudSocialHandlers::peerAddress(const CloudRequest& request)
{
    qint64 id = 0;
    if (!CloudRequest::decimal(request.values.at(0), &id) || id <= 0)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    const CloudFriendship pair = m_store.friendship(request.userId, id);
    // Both sides must have accepted: a caller whose own request is still unanswered has userLove 1
    // and buddyLove 0 and is denied.
    if (pair.userLove <= 0 || pair.buddyLove <= 0)
        return CloudOutcome::failure(CloudErrors::kDenied);
    // An offline friend and one without a stored address both end as an empty string, and so as
    // the same "not found" answer.
    const QString address = m_store.isOnline(id) ? m_store.address(id) : QString();
    if (address.isEmpty())
        return CloudOutcome::failure(CloudErrors::kNotFound);
    return CloudOutcome::success(CloudReply::element("ip", address));
}

// Asks for a friendship, or accepts the other's request; the other user
// hears of it through a message.
CloudOutcome CloudSocialHandlers::connectBuddy(const CloudRequest& request)
{
    qint64 id = 0;
    CloudUser other;
    CloudUser self;
    if (!CloudRequest::decimal(request.values.at(0), &id) || id <= 0 || id == request.userId)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    if (request.values.at(1).size() > kMaxTextLength)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    // The caller's own record is needed for the name in the message to the other user.
    if (!m_store.user(id, &other) || !m_store.user(request.userId, &self))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    // Read before setLove() changes the pair, since the choice of message depends on the earlier
    // state.
    const CloudFriendship before = m_store.friendship(request.userId, id);
    // The first one to ask stays the initiator: when 9 accepts a request from 7, the pair keeps 7.
    const qint64 initiator = before.initiator ? before.initiator : request.userId;
    if (!m_store.setLove(request.userId, id, 1, initiator))
        return CloudOutcome::failure(CloudErrors::kFailed);
    // A message goes out only when the caller's side was not yet set, so repeating the request
    // does not notify again. Earlier values of 0 and 0 make a friend request; 0 and 1 make an
    // acceptance.
    if (before.userLove <= 0) {
        const bool accepting = before.buddyLove > 0;
        queue(request.userId, id, accepting ? kFriendAccepted : kFriendRequest,
              textOr(request.values.at(1),
                     accepting ? "%1 is now friends with you." : "%1 wants to be friends with you.", self.name));
    }
    const CloudFriendship after = m_store.friendship(request.userId, id);
    // Here love12 is the caller's own acceptance, from id1 towards id2, which is the reverse of
    // buddyElement().
    return CloudOutcome::success(CloudReply::element("id1", request.userId) + CloudReply::element("id2", id)
                                 + CloudReply::element("love12", qint64(after.userLove))
                                 + CloudReply::element("love21", qint64(after.buddyLove)));
}

CloudOutcome CloudSocialHandlers::removeBuddy(const CloudRequest& request)
{
    qint64 id = 0;
    CloudUser self;
    if (!CloudRequest::decimal(request.values.at(0), &id) || id <= 0 || request.values.at(1).size() > kMaxTextLength)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    if (!m_store.user(request.userId, &self))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    // Must be read before the removal, as it decides between a rejection and an ended friendship.
    const CloudFriendship before = m_store.friendship(request.userId, id);
    if (!m_store.removeFriendship(request.userId, id))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    // Turning down the other's request is a rejection; anything else ends the friendship.
    const bool rejecting = before.userLove <= 0 && before.buddyLove > 0;
    queue(request.userId, id, rejecting ? kInvitationRejected : kFriendshipEnded,
          textOr(request.values.at(1),
                 rejecting ? "%1 has rejected your invitation." : "%1 has ended friendship with you.", self.name));
    return CloudOutcome::success();
}

// Shared end of the lookups by id and by name. Ids of zero or below are answered as not found
// here, which is why userById() checks only that the value is a number. The buddy element is added
// as soon as either side has accepted, so open requests show too.
CloudOutcome CloudSocialHandlers::userInfo(const CloudRequest& request, qint64 id)
{
    CloudUser user;
    if (id <= 0 || !m_store.user(id, &user))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    QByteArray inner = CloudReply::element("id", user.id) + CloudReply::element("name", user.name)
        + CloudReply::element("meta", user.meta) + CloudReply::element("date", user.created);
    const CloudFriendship pair = m_store.friendship(request.userId, id);
    if (id != request.userId && (pair.userLove > 0 || pair.buddyLove > 0))
        inner += buddyElement(request.userId, id, true);
    return CloudOutcome::success(CloudReply::wrap("userinfo", inner));
}

CloudOutcome CloudSocialHandlers::userById(const CloudRequest& request)
{
    qint64 id = 0;
    if (!CloudRequest::decimal(request.values.at(0), &id))
        return CloudOutcome::failure(CloudErrors::kBadValue);
    return userInfo(request, id);
}

CloudOutcome CloudSocialHandlers::userByName(const CloudRequest& request)
{
    CloudUser user;
    if (!m_store.userByName(request.values.at(0), &user))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    return userInfo(request, user.id);
}

// A chat with project 0 is open to every user; others follow the visibility of their project.
// Unknown and hidden chats both give false, so callers answer them alike and do not reveal that a
// hidden chat exists.
bool CloudSocialHandlers::chatVisible(qint64 chatId, qint64 userId)
{
    CloudChat chat;
    return m_store.chat(chatId, &chat) && (chat.projectId == 0 || m_store.projectVisible(chat.projectId, userId));
}

CloudOutcome CloudSocialHandlers::chats(const CloudRequest& request)
{
    QByteArray list;
    for (const CloudChat& chat : m_store.chats()) {
        // The same rule as chatVisible(), applied to a chat already loaded; the two must change
        // together.
        if (chat.projectId != 0 && !m_store.projectVisible(chat.projectId, request.userId))
            continue;
        list += CloudReply::wrap("chat", CloudReply::element("id", chat.id) + CloudReply::element("name", chat.name)
                                             + CloudReply::element("projectid", chat.projectId)
                                             + CloudReply::element("ownerid", chat.ownerId));
    }
    return CloudOutcome::success(CloudReply::wrap("chats", list));
}

CloudOutcome CloudSocialHandlers::createChat(const CloudRequest& request)
{
    const QString& name = request.values.at(0);
    qint64 projectId = 0;
    // Trimming serves only to refuse blank names; an accepted name is stored with its outer
    // spaces. Project 0 makes a chat that belongs to no project.
    if (name.trimmed().isEmpty() || name.size() > kMaxChatNameLength || !CloudRequest::decimal(request.values.at(1), &projectId)
        || projectId < 0)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    if (projectId != 0 && !m_store.projectVisible(projectId, request.userId))
        return CloudOutcome::failure(CloudErrors::kDenied);
    const qint64 id = m_store.addChat(name, projectId, request.userId);
    if (!id)
        return CloudOutcome::failure(CloudErrors::kFailed);
    return CloudOutcome::success(CloudReply::element("id", id));
}

CloudOutcome CloudSocialHandlers::chatLine(const CloudRequest& request)
{
    qint64 chatId = 0;
    const QString& text = request.values.at(1);
    if (!CloudRequest::decimal(request.values.at(0), &chatId) || text.isEmpty() || text.size() > kMaxTextLength)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    if (!chatVisible(chatId, request.userId))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    // The store receives only the text, not the writer's id.
    if (!m_store.addChatLine(chatId, text))
        return CloudOutcome::failure(CloudErrors::kFailed);
    return CloudOutcome::success();
}

CloudOutcome CloudSocialHandlers::chatEntries(const CloudRequest& request)
{
    qint64 chatId = 0;
    qint64 count = 0;
    if (!CloudRequest::decimal(request.values.at(0), &chatId) || !CloudRequest::decimal(request.values.at(1), &count) || count < 0)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    if (!chatVisible(chatId, request.userId))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    QByteArray entries;
    // The cap is applied in 64 bits before the cast, so a count of 5000000000 becomes 1000 instead
    // of wrapping.
    for (const QString& line : m_store.chatLines(chatId, int(qMin<qint64>(count, kMaxChatLines))))
        entries += CloudReply::wrap("entry", CloudReply::element("text", line));
    return CloudOutcome::success(CloudReply::wrap("chat", entries));
}

// Users send each other plain messages only: the other types carry
// actions, and the service makes those itself.
CloudOutcome CloudSocialHandlers::sendMessage(const CloudRequest& request)
{
    qint64 type = 0;
    qint64 receiver = 0;
    qint64 replyId = 0;
    qint64 projectId = 0;
    const QString& text = request.values.at(2);
    // The range check on the type also makes the later cast to int lossless. An empty text is
    // accepted, and 0 stands for no reply and no project.
    if (!CloudRequest::decimal(request.values.at(0), &type) || type < kFirstPlainType || type > kLastPlainType
        || !CloudRequest::decimal(request.values.at(1), &receiver) || !CloudRequest::decimal(request.values.at(3), &replyId) || replyId < 0
        || !CloudRequest::decimal(request.values.at(4), &projectId) || projectId < 0 || text.size() > kMaxTextLength)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    CloudUser user;
    // Checked for project comments too, although their copies go to the project's people.
    if (receiver <= 0 || !m_store.user(receiver, &user))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    CloudMessage message;
    message.receiverId = receiver;
    message.senderId = request.userId;
    message.type = int(type);
    message.text = text;
    message.projectId = projectId;
    message.replyId = replyId;
    message.date = QDateTime::currentMSecsSinceEpoch();
    qint64 id = 0;
    // A comment with project 0 takes the other branch and goes to the one receiver.
    if (type == kProjectComment && projectId > 0) {
        // A project's comment goes to each of its people, the sender's copy
        // first: its id is the one the sender gets back.
        QVector<qint64> people = m_store.projectPeople(projectId);
        // Does two jobs: it fails when the sender is not among the project's people, and it takes
        // the sender out so that prepending does not list them twice. With people 3, 7, 9 and
        // sender 7 the list becomes 3, 9 and then 7, 3, 9.
        if (!people.removeOne(request.userId))
            return CloudOutcome::failure(CloudErrors::kDenied);
        people.prepend(request.userId);
        const QVector<qint64> ids = m_store.queueCopies(message, people);
        // No ids means that nothing was queued; the 0 then leads to the failure below.
        id = ids.isEmpty() ? 0 : ids.first();
    } else {
        id = m_store.queueMessage(message);
    }
    if (!id)
        return CloudOutcome::failure(CloudErrors::kFailed);
    return CloudOutcome::success(CloudReply::element("id", id) + CloudReply::element("date", message.date));
}

// Tells only users with acceptance on both sides, so someone with an open request does not learn
// when the other comes or goes. The text stays empty, as the type carries the news.
void CloudSocialHandlers::tellFriends(qint64 senderId, int type)
{
    for (qint64 id : m_store.relatedUsers(senderId)) {
        const CloudFriendship pair = m_store.friendship(senderId, id);
        if (pair.userLove > 0 && pair.buddyLove > 0)
            queue(senderId, id, type, QString());
    }
}

// Reports no result, so a notice that cannot be queued does not fail the action that caused it,
// which is already stored by then.
void CloudSocialHandlers::queue(qint64 senderId, qint64 receiverId, int type, const QString& text)
{
    CloudMessage message;
    message.senderId = senderId;
    message.receiverId = receiverId;
    message.type = type;
    message.text = text;
    m_store.queueMessage(message);
}
