/*
 * Answers the account requests of the cloud service: log-in and log-out, registration, messages,
 * traffic and quota, and small per-user texts. install() enters the handlers in a table keyed by
 * request code, each with a flag saying whether it needs a session. A handler reads its arguments
 * by position from request.values, checks them before it touches the store, and turns the store's
 * answer into a CloudOutcome, with a CloudErrors text on failure. The handlers share the store,
 * the list of allowed storage names, the message-keeping switch and one log-in throttle.
 * namedUser() and sharesQuota() settle whose data a request may mean.
 */
#include "cloudaccounthandlers.h"

#include "clouderrors.h"
#include "cloudreply.h"
#include "cloudrequestcodes.h"
#include "cloudstore.h"

#include <QRegularExpression>

namespace {

using namespace CloudRequestCodes;

constexpr char kCountry[] = "Local";
constexpr char kCity[] = "Loopback";
constexpr char kAccount[] = "standard";
// Passed to the store by both forms of the poll, so a client with a longer backlog has to poll
// again for the rest.
constexpr int kMessagesPerPoll = 100;
// The poll's acknowledging form, and the log-in's element that offers it
// (the client of the request table alone reads past it).
constexpr char kAcknowledgedField[] = "ack";
constexpr char kKeepsMessagesElement[] = "keepsmessages";
// These limits are inclusive and compared with QString::size(), which counts UTF-16 units: a
// character outside the basic plane uses up two.
constexpr int kMinNameLength = 3;
constexpr int kMaxNameLength = 30;
constexpr int kMinEmailLength = 6;
constexpr int kMaxEmailLength = 40;
constexpr int kMaxMetaLength = 1000;
constexpr int kMaxTextLength = 4000;
// The most one traffic report may count: far beyond any transfer or folder.
constexpr qint64 kMaxTrafficBytes = 1000000000000000;
// Characters the client's user-name validator removes: no stored name holds one.
constexpr char kNameForbidden[] = "\\$&#><?!/;%@~|\"'{}[]+=* :";

// Traffic kinds of request 8 and the volume they count against.
struct TrafficKind
{
    // Matched exactly, case included, against the first value of the request.
    const char* name;
    bool upstream;
    bool downstream;
};
// Names must stay distinct, since traffic() keeps the last match. With both flags false, as for
// "webspace", a report is still checked in full but adds 0 to either volume.
constexpr TrafficKind kTrafficKinds[] = {
    {"uptraffic", true, false},
    {"downtraffic", false, true},
    {"webspace", false, false},
    {"upandweb", true, false},
};

// Tabs and line breaks count as control characters here, so a text that must pass this check has
// to be a single line.
bool hasControl(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

// Only lower-case hex digits fit the form, so a client that writes its digest in upper case is
// refused. The expression is static to be compiled once and not per registration.
bool validDigest(const QString& digest)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(digest).hasMatch();
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The clock and the key count go straight to the throttle; nothing else in this class uses them.
CloudAccountHandlers::CloudAccountHandlers(CloudStore& store, const QStringList& storageNames, bool keepMessages,
                                           std::function<qint64()> throttleClockMs, int throttleKeys)
    : m_store(store)
    , m_storageNames(storageNames)
    , m_keepMessages(keepMessages)
    , m_throttle(std::move(throttleClockMs), throttleKeys)
{
}

// Hands out the very throttle login() consults, so whatever a caller does to it takes effect on
// the next log-in.
CloudLoginThrottle& CloudAccountHandlers::loginThrottle()
{
    return m_throttle;
}

// The stored handlers capture this, so the object must stay alive and in place for as long as the
// table can be called. An entry already in the table under one of these codes is replaced.
void CloudAccountHandlers::install(QHash<int, CloudHandler>& handlers)
{
    using Member = CloudOutcome (CloudAccountHandlers::*)(const CloudRequest&);
    // Wraps a member function as a table entry. The inner lambda copies the member pointer because
    // it runs long after this call has returned. The four handlers added with false never read
    // request.userId; one that does must be added with true.
    const auto add = [&](int code, bool needsSession, Member member) {
        handlers.insert(code, {needsSession, [this, member](const CloudRequest& request) {
                                   return (this->*member)(request);
                               }});
    };
    add(kLocation, false, &CloudAccountHandlers::location);
    add(kLogout, false, &CloudAccountHandlers::logout);
    add(kPoll, true, &CloudAccountHandlers::poll);
    add(kSetPublic, true, &CloudAccountHandlers::setPublic);
    add(kTraffic, true, &CloudAccountHandlers::traffic);
    add(kVendor, true, &CloudAccountHandlers::vendor);
    add(kSetVendor, true, &CloudAccountHandlers::setVendor);
    add(kToken, true, &CloudAccountHandlers::token);
    add(kTextPair, true, &CloudAccountHandlers::textPair);
    add(kRegister, false, &CloudAccountHandlers::registerUser);
    add(kUnregister, true, &CloudAccountHandlers::unregister);
    add(kLogin, false, &CloudAccountHandlers::login);
    add(kSetMeta, true, &CloudAccountHandlers::setMeta);
    add(kMeta, true, &CloudAccountHandlers::meta);
    add(kQuota, true, &CloudAccountHandlers::quota);
    add(kProjectExists, true, &CloudAccountHandlers::projectExists);
    // Has to follow the add() of kPoll, which would otherwise overwrite the entry and lose the
    // field. Without message keeping the entry names no extra field, leaving the poll its taking
    // form.
    if (m_keepMessages)
        handlers[kPoll].otherFields = QStringList{QLatin1String(kAcknowledgedField)};
}

// Asked before a log-in too, so no session is needed; without one the
// reply carries no "sessionid" (a 0 there would read as a session error).
CloudOutcome CloudAccountHandlers::location(const CloudRequest&)
{
    return CloudOutcome::success(CloudReply::element("country", QString::fromLatin1(kCountry))
                                 + CloudReply::element("city", QString::fromLatin1(kCity)));
}

// Ends the session the envelope names. A session that has already ended
// is logged out all the same, so the client hears no error on its way out.
CloudOutcome CloudAccountHandlers::logout(const CloudRequest& request)
{
    // Works on the session named in the envelope, not on request.sessionId, because this handler
    // is installed as needing no session.
    if (request.namedSessionId <= 0)
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kNoSession)).withSession(0);
    m_store.closeSession(request.namedSessionId);
    return CloudOutcome::success().withSession(request.namedSessionId);
}

// A poll as the request table has it takes the waiting messages: handed
// out, they are gone. A poll that names the last message its client has
// stored drops those up to it; the rest come (again) until acknowledged.
CloudOutcome CloudAccountHandlers::poll(const CloudRequest& request)
{
    QVector<CloudMessage> waiting;
    // The mere presence of a value selects the acknowledging form, so "0" is not the same as
    // sending none: it acknowledges nothing yet still leaves the messages stored.
    if (request.values.isEmpty()) {
        waiting = m_store.takeMessages(request.userId, kMessagesPerPoll);
    } else {
        qint64 acknowledged = 0;
        if (!CloudRequest::decimal(request.values.at(0), &acknowledged) || acknowledged < 0)
            return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kBadValue));
        waiting = m_store.pendingMessages(request.userId, acknowledged, kMessagesPerPoll);
    }
    // Stays empty when nothing waits; that is a success with an empty body, not an error.
    QByteArray messages;
    for (const CloudMessage& message : waiting) {
        messages += CloudReply::wrap("message",
                                     CloudReply::element("id", message.id) + CloudReply::element("type", message.type)
                                         + CloudReply::element("from", message.senderId)
                                         + CloudReply::element("projectid", message.projectId)
                                         + CloudReply::element("replyid", message.replyId)
                                         + CloudReply::element("text", message.text)
                                         + CloudReply::element("date", message.date));
    }
    return CloudOutcome::success(messages);
}

CloudOutcome CloudAccountHandlers::setPublic(const CloudRequest& request)
{
    const QString& value = request.values.at(0);
    // Takes only "0" and "1", although the log-in reply spells the same setting "true" or "false".
    if (value != QLatin1String("0") && value != QLatin1String("1"))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kBadValue));
    if (!m_store.setPublic(request.userId, value == QLatin1String("1")))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kFailed));
    return CloudOutcome::success();
}

// Values are the kind, the byte count and the user to charge. For example "uptraffic", "500", "7"
// ends in addTraffic(7, 500, 0), while "downtraffic" would give addTraffic(7, 0, 500). The form is
// checked first, then the right to charge that user, and only then is the store changed.
CloudOutcome CloudAccountHandlers::traffic(const CloudRequest& request)
{
    const TrafficKind* kind = nullptr;
    for (const TrafficKind& k : kTrafficKinds) {
        if (request.values.at(0) == QLatin1String(k.name))
            kind = &k;
    }
    qint64 bytes = 0;
    qint64 owner = 0;
    // The range tests rely on the short-circuit order: bytes is compared only once it has been
    // parsed. The upper bound leaves a qint64 total room for some 9,000 reports of the largest
    // size.
    if (!kind || !CloudRequest::decimal(request.values.at(1), &bytes) || bytes < 0 || bytes > kMaxTrafficBytes
        || !CloudRequest::decimal(request.values.at(2), &owner))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kBadValue));
    // The owner is used as sent, not passed through namedUser(), so a 0 does not stand for the
    // caller here and is denied.
    if (!sharesQuota(request, owner))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kDenied));
    if (!m_store.addTraffic(owner, kind->upstream ? bytes : 0, kind->downstream ? bytes : 0))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kNotFound));
    return CloudOutcome::success();
}

CloudOutcome CloudAccountHandlers::vendor(const CloudRequest& request)
{
    CloudUser user;
    // An unreadable id reaches the store as -1 and so is reported like an unknown user, not as a
    // bad value.
    if (!m_store.user(namedUser(request, request.values.at(0)), &user))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kNotFound));
    return CloudOutcome::success(CloudReply::element("vendor", user.vendor));
}

CloudOutcome CloudAccountHandlers::setVendor(const CloudRequest& request)
{
    // Compared exactly with the same list registerUser() uses, so an account can't be switched to
    // a storage it couldn't have registered with.
    if (!m_storageNames.contains(request.values.at(0)))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kUnknownStorage));
    if (!m_store.setVendor(request.userId, request.values.at(0)))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kFailed));
    return CloudOutcome::success();
}

// A token is the second text of the caller's own text pair of that name.
CloudOutcome CloudAccountHandlers::token(const CloudRequest& request)
{
    QString value;
    // The user may be given as 0 or as the caller's own id. An unreadable id, another user's id
    // and a missing pair all give the same answer, and in the first two cases the store isn't
    // asked.
    if (namedUser(request, request.values.at(1)) != request.userId
        || !m_store.textPair(request.userId, request.values.at(0), &value))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kNoToken));
    return CloudOutcome::success(CloudReply::element("token", value));
}

// Stores the pair under its first text, which token() later takes as the name to look up.
CloudOutcome CloudAccountHandlers::textPair(const CloudRequest& request)
{
    const QString& first = request.values.at(0);
    const QString& second = request.values.at(1);
    // The first text is the key and can't be empty; the second may be. Exactly 4000 units still
    // pass.
    if (first.isEmpty() || first.size() > kMaxTextLength || second.size() > kMaxTextLength)
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kBadValue));
    if (!m_store.setTextPair(request.userId, first, second))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kFailed));
    return CloudOutcome::success();
}

bool CloudAccountHandlers::isValidName(const QString& name)
{
    // A name with capitals is refused, not folded: "Anna" fails where "anna" passes. What is
    // stored is therefore just what the client sent.
    if (name.size() < kMinNameLength || name.size() > kMaxNameLength || name != name.toLower() || hasControl(name))
        return false;
    // The set includes the space and "@", so no valid name can also be an address that
    // isValidEmail() accepts.
    const QString forbidden = QString::fromLatin1(kNameForbidden);
    for (const QChar c : name) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

bool CloudAccountHandlers::isValidEmail(const QString& email)
{
    if (email.size() < kMinEmailLength || email.size() > kMaxEmailLength || !email.contains(QLatin1Char('@'))
        || hasControl(email))
        return false;
    // Needed beside hasControl(), which lets through the plain space and Unicode ones such as the
    // no-break space.
    for (const QChar c : email) {
        if (c.isSpace())
            return false;
    }
    return true;
}

QString CloudAccountHandlers::newAccountKind()
{
    return QString::fromLatin1(kAccount);
}

// Checks run in a fixed order and the first failure decides the error the client sees. All of them
// come before addUser(), so refused input never reaches the store.
CloudOutcome CloudAccountHandlers::registerUser(const CloudRequest& request)
{
    const auto refuse = [](const char* text) { return CloudOutcome::failure(QString::fromLatin1(text)).withSession(0); };
    CloudUser user;
    user.name = request.values.at(0);
    const QString& digest = request.values.at(1);
    user.email = request.values.at(2);
    user.talents = request.values.at(3);
    user.vendor = request.values.at(4);
    user.account = newAccountKind();
    if (!isValidName(user.name))
        return refuse(CloudErrors::kBadName);
    if (!validDigest(digest))
        return refuse(CloudErrors::kBadPassword);
    if (!isValidEmail(user.email))
        return refuse(CloudErrors::kBadEmail);
    if (user.talents.size() > kMaxTextLength)
        return refuse(CloudErrors::kBadValue);
    if (!m_storageNames.contains(user.vendor))
        return refuse(CloudErrors::kUnknownStorage);
    qint64 id = 0;
    // Whether the name or address is already in use isn't looked up beforehand; it is learnt from
    // the status of the insertion itself.
    switch (m_store.addUser(user, digest, &id)) {
    case CloudStore::Status::Ok:
        // Registering opens no session: the client gets the new user id and has to log in
        // separately.
        return CloudOutcome::success(CloudReply::element("userid", id)).withSession(0);
    case CloudStore::Status::NameTaken:
        return refuse(CloudErrors::kNameTaken);
    case CloudStore::Status::EmailTaken:
        return refuse(CloudErrors::kEmailTaken);
    default:
        return refuse(CloudErrors::kFailed);
    }
}

// The reply names the session that just ended: an id of 0 there would be
// a session error to the client.
CloudOutcome CloudAccountHandlers::unregister(const CloudRequest& request)
{
    qint64 id = 0;
    // The caller must spell out their own id. Unlike in namedUser(), 0 doesn't mean the caller, so
    // a blank default can't delete an account.
    if (!CloudRequest::decimal(request.values.at(0), &id) || id != request.userId)
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kDenied));
    if (!m_store.deleteUser(id))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kFailed));
    return CloudOutcome::success().withSession(request.sessionId);
}

// The order matters: ask the throttle, check the password, report the result to the throttle, then
// open the session. All throttle calls must use the same name and address, or a failure would be
// counted apart from the attempts it should hold back.
CloudOutcome CloudAccountHandlers::login(const CloudRequest& request)
{
    const QString& name = request.values.at(0);
    // A held attempt is answered at once, its password unchecked: no
    // request thread waits out a hold.
    if (m_throttle.admit(name, request.remoteAddress) > 0)
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kTooManyLogins)).withSession(0);
    CloudUser user;
    if (!m_store.checkLogin(name, request.values.at(1), &user)) {
        m_throttle.failed(name, request.remoteAddress);
        // An unknown name and a wrong password get the same text, as checkLogin() yields only yes
        // or no.
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kUnknownLogin)).withSession(0);
    }
    // Reported before the session is opened, so a store that can't open one doesn't leave a
    // correct password counted as a failure.
    m_throttle.succeeded(name, request.remoteAddress);
    const qint64 session = m_store.openSession(user.id);
    if (!session)
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kFailed)).withSession(0);
    // The session id goes into both the body and the envelope. The element for kept messages is
    // left out altogether when the switch is off, instead of being sent as "false".
    return CloudOutcome::success(CloudReply::element("userid", user.id) + CloudReply::element("sessionid", session)
                                 + CloudReply::element("account", user.account)
                                 + CloudReply::element("vendor", user.vendor)
                                 + CloudReply::element("public", flag(user.isPublic))
                                 + CloudReply::element("date", user.created) + CloudReply::element("meta", user.meta)
                                 + (m_keepMessages ? CloudReply::element(kKeepsMessagesElement, flag(true)) : QByteArray()))
        .withSession(session);
}

CloudOutcome CloudAccountHandlers::setMeta(const CloudRequest& request)
{
    // An empty text passes and replaces the earlier one.
    if (request.values.at(0).size() > kMaxMetaLength)
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kBadValue));
    if (!m_store.setMeta(request.userId, request.values.at(0)))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kFailed));
    return CloudOutcome::success();
}

CloudOutcome CloudAccountHandlers::meta(const CloudRequest& request)
{
    CloudUser user;
    if (!m_store.user(namedUser(request, request.values.at(0)), &user))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kNotFound));
    return CloudOutcome::success(CloudReply::element("meta", user.meta));
}

CloudOutcome CloudAccountHandlers::quota(const CloudRequest& request)
{
    const qint64 id = namedUser(request, request.values.at(0));
    CloudQuota quota;
    // Checked before the lookup, so an unreadable id, turned into -1 above, is answered as denied
    // and never reaches quota().
    if (!sharesQuota(request, id))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kDenied));
    if (!m_store.quota(id, &quota))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kNotFound));
    return CloudOutcome::success(CloudReply::wrap(
        "quota", CloudReply::element("storage", quota.storage)
                     + CloudReply::element("remainstorage", quota.remainStorage)
                     + CloudReply::element("upstream", quota.upstream)
                     + CloudReply::element("remainupstream", quota.remainUpstream)
                     + CloudReply::element("downstream", quota.downstream)
                     + CloudReply::element("remaindownstream", quota.remainDownstream)));
}

// "false" also for a project the caller no longer belongs to: the client
// then drops its local copy.
CloudOutcome CloudAccountHandlers::projectExists(const CloudRequest& request)
{
    qint64 id = 0;
    if (!CloudRequest::decimal(request.values.at(0), &id))
        return CloudOutcome::failure(QString::fromLatin1(CloudErrors::kBadValue));
    // An id of 0 or below is answered "false" without asking the store; only a value that isn't a
    // number is an error. The answer is bare text, not wrapped in an element.
    return CloudOutcome::success(CloudReply::escape(flag(id > 0 && m_store.projectVisible(id, request.userId))));
}

// Resolves a user id sent by the client. For caller 7, "0" gives 7, "12" gives 12 and "-3" gives
// -1, the mark for an unusable value. It grants nothing: callers have to check for themselves
// whether that user may be accessed.
qint64 CloudAccountHandlers::namedUser(const CloudRequest& request, const QString& value)
{
    qint64 id = 0;
    if (!CloudRequest::decimal(value, &id) || id < 0)
        return -1;
    return id == 0 ? request.userId : id;
}

// The first test turns away 0 and the -1 of namedUser(). The caller's own id is accepted before
// the store is asked, so a user without any project still passes.
bool CloudAccountHandlers::sharesQuota(const CloudRequest& request, qint64 userId)
{
    return userId > 0 && (userId == request.userId || m_store.sharesProjectWith(userId, request.userId));
}
