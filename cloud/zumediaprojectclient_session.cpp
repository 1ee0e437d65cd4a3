// ZuMediaProjectClient: the session and the account. Log-in and log-out,
// the poll that hears of online users and changed projects, registration,
// and what the account itself holds.
#include "cloud/zumediaprojectclient.h"

#include "cloud/zucloudprotocol.h"
#include "cloud/zunetfiles.h"
#include "cloud/zunetfiletransfer.h"
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"
#include "framework/qguivalue.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QThread>
#include <QTimerEvent>

namespace {

// The poll compares with "greater than": at ten counted errors a tick still sends its request,
// from the eleventh on the ticks do nothing.
constexpr int kMaxErrorCount = 10;
constexpr int kMaxUserMetaChars = 1000;
// The texts in registerUser() spell these limits out as numbers, so a change here needs the same
// change there and in the translations of those texts.
constexpr int kMinUserNameChars = 3;
constexpr int kMaxUserNameChars = 30;
constexpr int kMinPasswordChars = 4;
constexpr int kMaxPasswordChars = 30;
constexpr int kMinEmailChars = 6;
constexpr int kMaxEmailChars = 40;

// Request codes of the session and the account.
constexpr int kRequestLocation = 0;
constexpr int kRequestLogout = 2;
constexpr int kRequestPoll = 6;
constexpr int kRequestSetPublic = 7;
constexpr int kRequestToken = 11;
constexpr int kRequestTextPair = 12;
constexpr int kRequestRegister = 14;
constexpr int kRequestUnregister = 16;
constexpr int kRequestLogin = 17;
constexpr int kRequestSetMeta = 18;
constexpr int kRequestMeta = 19;
constexpr int kRequestProjectExists = 51;

// The poll's payload towards a service that keeps messages until their
// receiver acknowledges them, and the log-in's element that says it does;
// towards any other service the poll goes as the request table has it.
constexpr char kPollAcknowledgement[] = "<ack>%1</ack>";
constexpr char kKeepsMessagesElement[] = "keepsmessages";
constexpr char kTrue[] = "true";

// Message types the poll acts on.
constexpr int kMessageOnline = 5;
constexpr int kMessageOffline = 6;
constexpr int kMessageProjectDirty = 7;
// The same number as kMessageProjectDeleted in the social part: what one client sends as a
// deletion reaches the other clients' poll as this type. The two constants have to stay equal.
constexpr int kMessageProjectRemoved = 16;

// Gives the 32 lower-case hex digits of the hash over the UTF-8 bytes. Log-in and registration
// both send this form; if one of them changed alone, an account registered here could no longer
// log in.
QString passwordDigest(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Searches at every depth, while firstChildElement() sees direct children only. Registration and
// unregistering therefore also accept a success element that is wrapped in another one.
bool hasSuccessBelow(const QDomElement& element)
{
    return element.elementsByTagName(QStringLiteral("success")).size() > 0;
}

// Wait cursor while a GUI application runs on this thread.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so each one set must be taken back exactly once.
    // m_active remembers whether this object pushed one; without a QApplication, or on another
    // thread, nothing is pushed and nothing is popped.
    WaitCursor()
        : m_active(qobject_cast<QApplication*>(QCoreApplication::instance())
                   && QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        if (m_active)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { restore(); }
    // Clearing m_active makes a second call do nothing, so an early restore() followed by the
    // destructor pops one cursor and not two.
    void restore()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active;
};

// Lets the status line repaint before a request that may take long. User input is left in the
// queue, so a click cannot start a second log-in or a log-out from inside the first. Off the
// application's thread it does nothing.
void processPendingNonInput()
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// One tick sends at most one poll. Status messages are used up here and deleted; the others are
// collected, the buddy and project lists are brought up to date from them, and then they are
// announced, so a receiver of messageReceived() already finds the new lists.
void ZuMediaProjectClient::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_pollTimerId) {
        ZuNode::timerEvent(e);
        return;
    }
    // A tick that arrives while an earlier poll is still being worked on is dropped, not queued.
    // The next tick asks again, so nothing has to be remembered for it.
    if (!m_loggedIn || m_pollRunning)
        return;
    if (m_busy || m_errorCount > kMaxErrorCount)
        return;
    // From here to the reset at the end there is no return. One added in between would leave the
    // flag set, and later ticks would give up at the test above.
    m_pollRunning = true;
    // The poll acknowledges what the cache holds; the rest comes again.
    const QString acknowledgement = m_pollAcknowledges
        ? QString::fromLatin1(kPollAcknowledgement).arg(m_messages->acknowledgedId())
        : payload(kRequestPoll, {});
    const QDomElement result = call(kRequestPoll, acknowledgement, false);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    // Without a success element the tick changes no list and announces nothing; only the running
    // flag is reset.
    if (!success.isNull()) {
        QList<ZuNetMessage*> received;
        for (ZuNetMessage* message : m_messages->parseMessages(success)) {
            if (message->isStatus()) {
                if (message->m_type == kMessageOnline || message->m_type == kMessageOffline)
                    setUserOnline(message->m_senderId, message->m_type == kMessageOnline);
                else if (message->m_type == kMessageProjectDirty && message->m_projectId != 0)
                    emit cloudProjectIsDirty(message->m_projectId);
                // A status message goes no further than this loop: it is not put into the received
                // list, so it has to be freed here.
                delete message;
                continue;
            }
            // A removed project is forgotten at once, yet the message itself stays in the list and
            // is announced like the others, so the user can read who removed it and why.
            if (message->m_type == kMessageProjectRemoved && message->m_projectId != 0)
                forgetCloudProject(message->m_projectId);
            received.append(message);
        }
        // The lists are read again once, before any message is announced.
        followReceivedMessages(received);
        for (ZuNetMessage* message : qAsConst(received))
            emit messageReceived(message);
    }
    m_pollRunning = false;
}

void ZuMediaProjectClient::valueChanged(QGuiValue* value)
{
    Q_UNUSED(value);
}

// Tries the addresses in order and goes on only when one gave no reply at all. With two addresses,
// silence from the first leads to the second, while "unknown password" from the first ends the
// loop, as another address is no cure for a refusal. m_baseAddress has to be set before the
// attempt and stays at the last address tried.
bool ZuMediaProjectClient::login(const QString& userName, const QString& password)
{
    bool attempted = false;
    for (const QString& address : qAsConst(m_serverAddresses)) {
        m_baseAddress = address;
        bool connectionFailed = false;
        if (loginToServer(userName, password, connectionFailed))
            return true;
        attempted = true;
        if (!connectionFailed)
            break;
    }
    // An attempt left the status line at "Logging in..."; the reason has a
    // box of its own.
    if (attempted && !cleanUserName(userName).isEmpty() && !password.isEmpty())
        reportMessage(tr("Login failed."), 1);
    return false;
}

void ZuMediaProjectClient::logoutFailedLogin()
{
    logout();
}

// Works in three stages: the request, the checks of its reply, and the set-up of the session.
// m_loggedIn turns true only after the reply has passed each check, so methods that test it stay
// idle until then. connectionFailed is set for a missing reply alone; it tells login() whether the
// next address is worth a try.
bool ZuMediaProjectClient::loginToServer(const QString& userName, const QString& password, bool& connectionFailed)
{
    connectionFailed = false;
    if (m_loggedIn)
        return true;
    const QString name = cleanUserName(userName);
    if (name.isEmpty() || password.isEmpty()) {
        reportMessage(tr("You must supply a user name and a password to log in."), 0);
        return false;
    }
    m_userId = 0;
    // Uploads still waiting belong to the messages of the previous session, so they are flushed
    // before clear() empties the cache for the new user.
    m_messages->flushUploads();
    m_messages->clear();
    QDomElement result;
    {
        // The inner block ends the wait cursor as soon as the reply is in, before an error is
        // reported to the user.
        WaitCursor cursor;
        reportMessage(tr("Logging in..."), 1);
        processPendingNonInput();
        result = call(kRequestLogin, payload(kRequestLogin, {name, passwordDigest(password)}), false);
    }
    if (result.isNull()) {
        connectionFailed = true;
        return false;
    }
    const QDomElement s = result.firstChildElement(QStringLiteral("success"));
    if (s.isNull()) {
        const QDomElement error = result.firstChildElement(QStringLiteral("error"));
        if (error.isNull()) {
            logoutFailedLogin();
            reportMessage(QStringLiteral("Login: Server Reply error!"), 0);
            return false;
        }
        const QString text = error.text();
        const struct
        {
            const char* code;
            const char* message;
        } known[] = {
            {"530", "Login: unknown name or password. Check your name and password, or register first."},
            {"533", "Login: you are no longer registered."},
            {"534", "Login: sorry, your account has expired."},
            {"535", "Login: your account is invalid."},
            {"537", "Login: already logged in. If this problem persists, you may wait for up to 30 minutes and "
                    "try again."},
        };
        // The code may stand anywhere in the text, and the first entry that matches decides. A
        // text such as "error 530" gives the message about name or password; one with none of the
        // codes is shown as the service sent it, after capServerText().
        for (const auto& entry : known) {
            if (text.contains(QLatin1String(entry.code))) {
                reportMessage(tr(entry.message), 0);
                return false;
            }
        }
        reportMessage(tr("Login: Server error: ") + ZuCloudProtocol::capServerText(text), 0);
        return false;
    }
    auto fail = [this](const char* message) {
        logoutFailedLogin();
        reportMessage(tr(message), 0);
        return false;
    };
    // The number is read signed and tested before the conversion: a -1 turned into quint64 first
    // would become a huge id that passes as valid.
    const qint64 id = ZuCloudProtocol::numberOf(s, QStringLiteral("userid"));
    if (id <= 0)
        return fail("Login: id error!");
    m_userId = quint64(id);
    const qint64 session = ZuCloudProtocol::numberOf(s, QStringLiteral("sessionid"));
    if (session <= 0)
        return fail("Login: session error!");
    m_sessionId = session;
    m_account = s.firstChildElement(QStringLiteral("account")).text();
    if (m_account.isEmpty())
        return fail("Login: No Account!");
    const QString vendorName = s.firstChildElement(QStringLiteral("vendor")).text();
    if (vendorName.isEmpty())
        return fail("Login: No Cloud Service!");
    const QString publicText = s.firstChildElement(QStringLiteral("public")).text();
    // A reply without the element counts as public; of the texts that are there, only "true" does.
    m_public = publicText.isEmpty() || publicText == QLatin1String("true");
    // A service that does not send the element gives an empty text and so false, and the poll then
    // keeps to the payload of the request table.
    m_pollAcknowledges = s.firstChildElement(QLatin1String(kKeepsMessagesElement)).text() == QLatin1String(kTrue);
    ZuNetfileTransfer* storage = nullptr;
    // The vendor name from the reply must equal a service's own name exactly, including upper and
    // lower case. Without a matching storage service the log-in fails, since the project files
    // could not be moved.
    for (ZuNetfileTransfer* service : qAsConst(m_storageServices)) {
        if (service->serviceName() == vendorName) {
            storage = service;
            break;
        }
    }
    if (!storage)
        return fail("Login: Cloud Service not found.");
    if (!m_files->setTransferer(storage))
        return fail("Login: invalid Cloud Service!");

    // The password is not kept: nothing after the log-in needs it.
    setUserName(name);
    // Set before the steps below, because buddies() returns at once without a request while this
    // is false. Name, ids, account and storage are in place by now, so code that sees the flag can
    // rely on them.
    m_loggedIn = true;
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (handler && handler->currentProject())
        stopSync();
    delete m_ownBuddy;
    // The user's own record is kept apart from m_knownUsers. Look-ups test for it first, and
    // clearUsers() deletes it separately.
    m_ownBuddy = new ZuMediaProjectBuddy(m_userName, m_userId, true, this);
    m_ownBuddy->m_date = ZuCloudProtocol::numberOf(s, QStringLiteral("date"));
    m_ownBuddy->m_meta = s.firstChildElement(QStringLiteral("meta")).text();

    WaitCursor cursor;
    reportMessage(tr("Aquiring friends information..."), 1);
    buddies();
    reportMessage(tr("Checking local projects..."), 1);
    afterLoginCheck();
    reportMessage(tr("Checking space..."), 1);
    reportWebspace(nullptr);
    reportMessage(tr("Finishing login..."), 1);
    processPendingNonInput();
    emit loginChanged();
    // The cursor goes before the final message; the destructor then finds nothing left to restore.
    cursor.restore();
    reportMessage(tr("Logged in successfully."), 1);
    return true;
}

// Looks for local projects that the cloud no longer has. A project in the cloud list needs no
// request; for the others the service is asked one by one. Only a success whose text contains
// "false" leads to a removal: a lost connection or an error reply says nothing about the project,
// so its local copy stays.
void ZuMediaProjectClient::afterLoginCheck()
{
    // Read once, and again after a removal forgot a note.
    QHash<quint64, QString> writers = localCopyWriters();
    for (ZuMediaProjectProperties* record : localProjects()) {
        const qint64 id = record->id();
        // Another account's projects of this HOME are its own to check.
        if (id == 0 || !isCheckedAtLogIn(record, writers))
            continue;
        bool inCloud = false;
        for (ZuMediaProjectProperties* cloud : cloudProjects())
            inCloud = inCloud || cloud->id() == id;
        if (inCloud)
            continue;
        const QDomElement result
            = call(kRequestProjectExists, payload(kRequestProjectExists, {QString::number(id)}), false);
        const QDomElement success = result.firstChildElement(QStringLiteral("success"));
        // Never silently: the user is asked before the copy goes.
        if (!success.isNull() && success.text().contains(QLatin1String("false"))) {
            removeLocalCopy(record, true);
            writers = localCopyWriters();
        }
    }
}

// Runs from what needs the session to what does not: listeners are told and messages saved and
// flushed first, then the flag falls and the request goes out, and only then are the records
// dropped and the views informed.
void ZuMediaProjectClient::logout()
{
    // Stands before the log-in test on purpose: a failed log-in comes here with m_loggedIn still
    // false and has to disable the value as well.
    if (QGuiValue* value = valueById(kUploadProject))
        value->setEnabled(false);
    if (!m_loggedIn)
        return;
    emit aboutToLogOut();
    // Both saves come before clear() below, which empties the cache they write from.
    m_messages->saveReceived();
    m_messages->saveSent();
    // The copies go while the session still lets them.
    m_messages->flushUploads();
    m_messages->clear();
    stopSync();
    // Falls before the request is sent, so a poll tick or a method that tests it does nothing
    // while the log-out is under way.
    m_loggedIn = false;
    m_userId = 0;
    m_account.clear();
    call(kRequestLogout, QString(), false);
    // The session ends with its request; no later request may carry it.
    m_sessionId = 0;
    // The records go before the signals, so a view that reads the lists again in answer to a
    // signal finds them empty and not half cleared.
    clearCloudProjects();
    clearLocalProjectRecords();
    clearUsers();
    emit loginChanged();
    emit userListChanged();
    emit cloudProjectsChanged();
}

// Checks the input in a fixed order and reports only the first fault, without a request. The name
// is measured after cleanUserName(): one that shrinks to two characters is refused, one of three
// passes. Success does not log the user in.
bool ZuMediaProjectClient::registerUser(const RegisterInfo& info)
{
    const QString name = cleanUserName(info.userName);
    auto refuse = [this](const char* message) {
        reportMessage(tr(message), 0);
        return false;
    };
    if (name.isEmpty())
        return refuse("Register user: You must specify a user name.");
    if (name.size() < kMinUserNameChars || name.size() > kMaxUserNameChars)
        return refuse("Register user: The user name must be 3 to 30 characters long.");
    if (info.password.isEmpty())
        return refuse("Register user: You must specify a valid password.");
    // The service receives the digest, which has the same length for each password, so this is the
    // place where the length can be checked.
    if (info.password.size() < kMinPasswordChars || info.password.size() > kMaxPasswordChars)
        return refuse("Register user: The password must be 4 to 30 characters long.");
    if (info.email.isEmpty())
        return refuse("Register user: You must specify a valid email address.");
    if (info.email.size() < kMinEmailChars || info.email.size() > kMaxEmailChars)
        return refuse("Register user: The email address must be 6 to 40 characters long.");
    if (!info.email.contains(QLatin1Char('@')))
        return refuse("Register user: Please pass a valid email address.");
    // The chosen service must be one this client offers, because a later log-in looks up the
    // account's vendor among the same storage services.
    if (!storageServiceNames().contains(info.cloudService))
        return refuse("Register user: No valid cloud storage.");
    const QDomElement result = call(
        kRequestRegister,
        payload(kRequestRegister, {name, passwordDigest(info.password), info.email, info.talents, info.cloudService}),
        false);
    if (result.isNull())
        return false;
    if (hasSuccessBelow(result)) {
        reportMessage(tr("Congratulations, %1 has been registered with %2.")
                          .arg(name, QCoreApplication::applicationName()),
                      1);
        return true;
    }
    const QDomNodeList errors = result.elementsByTagName(QStringLiteral("error"));
    if (errors.isEmpty()) {
        reportMessage(tr("Server error: wrong format error"), 1);
        return false;
    }
    // Only the first error element is read. As in the log-in, its code is searched for within the
    // text, and the first branch that matches wins.
    const QString text = errors.at(0).toElement().text();
    if (text.contains(QLatin1String("518")))
        reportMessage(tr("Register user fails: Sorry, your account expired."), 0);
    else if (text.contains(QLatin1String("519")))
        reportMessage(tr("Register user fails: the name is already taken."), 0);
    else if (text.contains(QLatin1String("520")))
        reportMessage(tr("Register user fails: a user with that email address is already registered."), 0);
    else
        reportMessage(tr("Register user fails: ") + ZuCloudProtocol::capServerText(text), 0);
    return false;
}

bool ZuMediaProjectClient::sendNewPassword()
{
    return false;
}

// Sends the request while the session is still valid; aboutToLogOut() and stopSync() come before
// it for the same reason. m_userName survives the clearing below, which lets the closing message
// still name the account.
bool ZuMediaProjectClient::unregisterUser()
{
    if (!m_loggedIn) {
        reportMessage(QStringLiteral("You must be logged in to unregister."), 0);
        return false;
    }
    emit aboutToLogOut();
    stopSync();
    const QDomElement result
        = call(kRequestUnregister, payload(kRequestUnregister, {QString::number(m_userId.load())}), true);
    if (result.isNull())
        return false;
    m_loggedIn = false;
    m_userId = 0;
    clearCloudProjects();
    clearUsers();
    emit loginChanged();
    emit userListChanged();
    emit cloudProjectsChanged();
    if (!hasSuccessBelow(result))
        return false;
    reportMessage(tr("The account of %1 has been deleted.").arg(m_userName), 1);
    return true;
}

bool ZuMediaProjectClient::isLoggedIn() const
{
    return m_loggedIn;
}

void ZuMediaProjectClient::setUserName(const QString& name)
{
    m_userName = cleanUserName(name);
}

quint64 ZuMediaProjectClient::userId() const
{
    return m_userId;
}

qint64 ZuMediaProjectClient::sessionId() const
{
    return m_sessionId;
}

QString ZuMediaProjectClient::account() const
{
    return m_account;
}

QString ZuMediaProjectClient::userName() const
{
    return m_userName;
}

QStringList ZuMediaProjectClient::serverAddresses() const
{
    return m_serverAddresses;
}

QString ZuMediaProjectClient::currentBaseAddress() const
{
    return m_baseAddress;
}

bool ZuMediaProjectClient::isPublic() const
{
    return m_public;
}

bool ZuMediaProjectClient::setPublic(bool on)
{
    const QDomElement result
        = call(kRequestSetPublic, payload(kRequestSetPublic, {QString::number(on ? 1 : 0)}), false);
    // Only a carried-out request changes the flag.
    if (result.firstChildElement(QStringLiteral("success")).isNull())
        return false;
    m_public = on;
    return true;
}

// A text of 1000 characters is still sent; with 1001 the method returns false without a request.
bool ZuMediaProjectClient::setUserMeta(const QString& text)
{
    if (!m_loggedIn || text.size() > kMaxUserMetaChars)
        return false;
    const QDomElement result = call(kRequestSetMeta, payload(kRequestSetMeta, {text}), true);
    if (m_ownBuddy)
        m_ownBuddy->m_meta = text;
    return !result.firstChildElement(QStringLiteral("success")).isNull();
}

// An id of 0 means the user who is logged in. The answer comes from the own record, then from a
// known user, and only then from the service, so repeated calls for a list of users do not each
// cost a request.
QString ZuMediaProjectClient::userMeta(quint64 userId)
{
    if (!m_loggedIn)
        return QString();
    if ((userId == 0 || userId == m_userId) && m_ownBuddy)
        return m_ownBuddy->m_meta;
    const quint64 id = userId == 0 ? m_userId.load() : userId;
    for (ZuMediaProjectBuddy* user : qAsConst(m_knownUsers)) {
        if (user->m_id != id)
            continue;
        if (!user->m_meta.isEmpty())
            return user->m_meta;
        // Tells an empty text that is known to be empty from one that has not been asked for yet;
        // only the latter goes on to the request.
        if (user->m_metaChecked)
            return QString();
    }
    const QDomElement result = call(kRequestMeta, payload(kRequestMeta, {QString::number(id)}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull()) {
        reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(lastError().text()), 0);
        return QString();
    }
    const QString meta = success.firstChildElement(QStringLiteral("meta")).text();
    // The record is looked up anew after the request instead of keeping a pointer from the loop
    // above, since the list of known users may have changed while the request ran.
    if (ZuMediaProjectBuddy* user = knownUserById(id))
        user->setMeta(meta);
    return meta;
}

// Returns an empty string both for a failure and for a token that does not exist. The second is an
// ordinary answer, recognised by "no token" in the error text, and is therefore not reported to
// the user.
QString ZuMediaProjectClient::token(const QString& name, quint64 userId)
{
    if (!m_loggedIn)
        return QString();
    const quint64 id = userId == 0 ? m_userId.load() : userId;
    const QDomElement result = call(kRequestToken, payload(kRequestToken, {name, QString::number(id)}), true);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (!success.isNull())
        return success.firstChildElement(QStringLiteral("token")).text();
    const QString error = lastError().text();
    if (!error.contains(QLatin1String("no token")))
        reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(error), 0);
    return QString();
}

bool ZuMediaProjectClient::sendTextPair(const QString& first, const QString& second)
{
    if (!m_loggedIn)
        return false;
    const QDomElement result = call(kRequestTextPair, payload(kRequestTextPair, {first, second}), true);
    if (!result.firstChildElement(QStringLiteral("success")).isNull())
        return true;
    reportMessage(tr("Server error: ") + ZuCloudProtocol::capServerText(lastError().text()), 0);
    return false;
}

// Needs no log-in. Without a success both arguments keep the values the caller gave them; with
// one, a missing element sets its argument to an empty string.
void ZuMediaProjectClient::location(QString& country, QString& city)
{
    const QDomElement result = call(kRequestLocation, QString(), false);
    const QDomElement success = result.firstChildElement(QStringLiteral("success"));
    if (success.isNull())
        return;
    country = success.firstChildElement(QStringLiteral("country")).text();
    city = success.firstChildElement(QStringLiteral("city")).text();
}
