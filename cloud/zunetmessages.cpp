/*
 * Keeps the received and sent messages in memory and mirrors each list to a local XML file and to
 * a copy on the service. A save first merges in whatever cached copies were not read yet, then
 * writes the local file, and only after that queues a snapshot of the same text for upload. The
 * store's thread works from those snapshots, so the two upload slots and the uploading flag are
 * what it shares with callers, under the upload mutex. Messages are compared by all their fields,
 * which lets a repeated reply or a second cache be merged without doubles.
 */
#include "cloud/zunetmessages.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "framework/zueventthread.h"
#include "framework/zuutilities.h"

#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <algorithm>
#include <limits>

namespace {

constexpr int kMessageCacheIndent = 1;
constexpr int kFirstMessageReplyType = 1;
constexpr int kLastMessageReplyType = 17;
constexpr unsigned kMessageThreadEndWaitMs = 2000;
constexpr char kMessageCacheRoot[] = "xml";
constexpr char kMessageElement[] = "message";
constexpr char kMissingMessageText[] = "???";

// Child element names of a cache entry, in their order.
constexpr char kMessageType[] = "type";
constexpr char kMessageText[] = "text";
constexpr char kMessageReceiverId[] = "receiverid";
constexpr char kMessageSenderId[] = "senderid";
constexpr char kMessageId[] = "id";
constexpr char kMessageReplyId[] = "replyid";
constexpr char kMessageProjectId[] = "projectid";
constexpr char kMessageLinuxTime[] = "linuxTime";

// Names of a reply's message elements.
constexpr char kMessageFrom[] = "from";
constexpr char kMessageDate[] = "date";

// An unsigned decimal of a child element; false when missing, empty or no number.
bool readMessageNumber(const QDomElement& parent, const char* name, quint64* value)
{
    const QDomElement child = parent.firstChildElement(QLatin1String(name));
    *value = 0;
    if (child.isNull())
        return false;
    const QString text = child.text();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const quint64 number = text.toULongLong(&ok);
    if (!ok)
        return false;
    *value = number;
    return true;
}

// Relies on readMessageNumber setting the value to 0 before its checks, so a missing, empty or
// malformed child such as "12a" gives 0 here.
quint64 messageNumberOr0(const QDomElement& parent, const char* name)
{
    quint64 value = 0;
    readMessageNumber(parent, name, &value);
    return value;
}

// Every "message" element below the element, in document order.
QList<QDomElement> messageElementsBelow(const QDomElement& element)
{
    QList<QDomElement> found;
    const QDomNodeList nodes = element.elementsByTagName(QLatin1String(kMessageElement));
    for (int i = 0; i < nodes.size(); ++i)
        found.append(nodes.at(i).toElement());
    return found;
}

void appendMessageChild(QDomDocument& document, QDomElement& parent, const char* name, const QString& text)
{
    QDomElement child = document.createElement(QLatin1String(name));
    child.appendChild(document.createTextNode(text));
    parent.appendChild(child);
}

// Every field of a message: entries with equal keys stand for one message.
// An id alone does not: a service whose ids started again reuses them.
QByteArray keyOf(const ZuNetMessage* message)
{
    QByteArray key;
    {
        QDataStream stream(&key, QIODevice::WriteOnly);
        // The integers have fixed widths and the text is written with its length, so neighbouring
        // fields cannot run together and two different messages cannot give the same bytes.
        stream << message->m_id << qint32(message->m_type) << message->m_senderId << message->m_receiverId
               << message->m_projectId << message->m_replyId << message->m_date << message->m_text;
    }
    return key;
}

} // namespace

ZuNetMessages::ZuNetMessages(ZuMediaProjectClient* client)
    : QObject(client)
    , m_client(client)
{
    // A child of the client, so tests and tools can find it; the client deletes it.
    setObjectName(QStringLiteral("ZuNetMessages"));
    m_thread = new ZuEventThread(this);
    m_thread->startThread(QThread::LowPriority);
}

ZuNetMessages::~ZuNetMessages()
{
    // The thread has to end before the mutex, the condition variable and the upload slots it uses
    // are destroyed with this object.
    stopThread();
    clear();
}

void ZuNetMessages::stopThread()
{
    if (!m_thread)
        return;
    // Flushing comes first because runAction takes no further copy once the thread is inactive.
    // The null pointer set at the end makes a second call return early and keeps queueUpload from
    // waking a deleted thread.
    flushUploads();
    m_thread->stopThread(kMessageThreadEndWaitMs);
    delete m_thread;
    m_thread = nullptr;
}

ZuNetMessages::Box& ZuNetMessages::box(bool received)
{
    return received ? m_received : m_sent;
}

QString ZuNetMessages::localFile(bool received) const
{
    return received ? m_client->localInboxFile() : m_client->localOutboxFile();
}

QString ZuNetMessages::remoteFile(bool received) const
{
    return received ? m_client->remoteInboxFile() : m_client->remoteOutboxFile();
}

void ZuNetMessages::clear()
{
    for (Box* list : {&m_received, &m_sent}) {
        // Pointers handed out earlier by the list getters are invalid from here on. Assigning a
        // fresh Box also resets the read flags, so the next load reads both caches again.
        qDeleteAll(list->messages);
        *list = Box();
    }
    // Another log-in acknowledges from its own cache on.
    m_acknowledgedId = 0;
    m_localWriteFailing = false;
}

QList<ZuNetMessage*> ZuNetMessages::receivedMessages()
{
    // Without a remote retry, a service that failed once is not asked again at each call of this
    // getter. The result is a copy of the pointer list; the messages still belong to the store.
    load(true, false);
    return m_received.messages;
}

QList<ZuNetMessage*> ZuNetMessages::sentMessages()
{
    load(false, false);
    return m_sent.messages;
}

void ZuNetMessages::load(bool received, bool retryRemote)
{
    Box& list = box(received);
    if (!m_client->isLoggedIn())
        return;
    const QString local = localFile(received);
    const QString remote = remoteFile(received);
    if (local.isEmpty())
        return;
    if (!list.localRead) {
        // Set before the read, so a missing or unreadable file is not tried again until clear
        // resets the flag.
        list.localRead = true;
        QFile file(local);
        QList<ZuNetMessage*> cached;
        // A file that parses but yields no acceptable entry is removed, while one that is no XML
        // is left in place. It is closed first because some platforms refuse to remove an open
        // file.
        if (file.open(QIODevice::ReadOnly) && readCache(file.readAll(), &cached) && cached.isEmpty()) {
            file.close();
            QFile::remove(local);
        }
        mergeInto(list, cached);
    }
    // After a failed read only a caller with retryRemote gets past this: the getters and append
    // are turned away, and save tries the service again.
    if (list.remoteRead || remote.isEmpty() || (list.remoteTried && !retryRemote))
        return;
    list.remoteTried = true;
    QByteArray bytes;
    switch (m_client->readRemoteFile(remote, &bytes)) {
    case ZuNetFiles::ContentRead::Failed:
        // Unknown: the next write tries again and uploads only after a read.
        return;
    case ZuNetFiles::ContentRead::Missing:
        // Absent counts as read: there is nothing on the service that an upload could shorten.
        list.remoteRead = true;
        return;
    case ZuNetFiles::ContentRead::Read:
        break;
    }
    list.remoteRead = true;
    // The service's copy follows the user from machine to machine; what
    // only this machine has joins it, and the service gets the union.
    QList<ZuNetMessage*> stored;
    readCache(bytes, &stored);
    const int storedCount = stored.size();
    mergeInto(list, stored);
    if (list.messages.isEmpty())
        return;
    const QString text = cacheText(list.messages);
    // The service needs a new copy only if this machine added something. With 5 distinct stored
    // messages and 2 local ones, 1 of them among the 5, the union is 6 and goes out; if both were
    // among the 5, the union stays 5 and only the local file is written.
    if (writeLocal(received, text) && list.messages.size() > storedCount)
        queueUpload(received, text);
}

void ZuNetMessages::append(bool received, ZuNetMessage* message)
{
    // A list never read yet holds only part of its caches: read them first,
    // so the next write keeps the older messages.
    load(received, false);
    // Unlike mergeInto, this neither looks for an equal message nor sorts, so the new message goes
    // to the end whatever its date.
    keep(box(received), message);
}

bool ZuNetMessages::holds(Box& list, const ZuNetMessage* message)
{
    // The key set is rebuilt only when a lookup needs it, so a run of removals costs one rebuild.
    // A field changed on a held message afterwards does not reach the set until keysCurrent is
    // cleared.
    if (!list.keysCurrent) {
        list.keys.clear();
        for (const ZuNetMessage* held : qAsConst(list.messages))
            list.keys.insert(keyOf(held));
        list.keysCurrent = true;
    }
    return list.keys.contains(keyOf(message));
}

void ZuNetMessages::keep(Box& list, ZuNetMessage* message)
{
    list.messages.append(message);
    // A stale set is left alone, since holds rebuilds it from the list, which already contains
    // this message.
    if (list.keysCurrent)
        list.keys.insert(keyOf(message));
}

// Takes over every message passed in: each is either kept or deleted, so the caller must not use
// its own list afterwards.
void ZuNetMessages::mergeInto(Box& list, const QList<ZuNetMessage*>& others)
{
    bool added = false;
    for (ZuNetMessage* other : others) {
        // Because keep enters the key at once, two equal entries within the same input also end up
        // as one.
        if (holds(list, other)) {
            delete other;
            continue;
        }
        keep(list, other);
        added = true;
    }
    if (added) {
        std::stable_sort(list.messages.begin(), list.messages.end(),
                         [](const ZuNetMessage* a, const ZuNetMessage* b) { return a->m_date < b->m_date; });
    }
}

void ZuNetMessages::addReceived(ZuNetMessage* message)
{
    if (!message)
        return;
    append(true, message);
    // A status record causes no write of its own, but it stays in the list and cacheText does not
    // filter, so the next save writes it too.
    if (!message->isStatus())
        saveReceived();
}

void ZuNetMessages::addSent(ZuNetMessage* message)
{
    if (!message)
        return;
    append(false, message);
    if (!message->isStatus())
        saveSent();
}

void ZuNetMessages::saveReceived()
{
    save(true);
}

void ZuNetMessages::saveSent()
{
    save(false);
}

bool ZuNetMessages::save(bool received)
{
    Box& list = box(received);
    // An empty list is written only when removals emptied it, or the
    // service's copy would bring the removed messages back.
    if (!m_client->isLoggedIn() || (list.messages.isEmpty() && !list.mustWrite))
        return false;
    // Must come before the text is built, so that messages read from the service now are part of
    // what is written and uploaded.
    load(received, true);
    // An empty list still gives a document with its root element, not an empty string, so a list
    // emptied by removals passes the check below.
    const QString text = cacheText(list.messages);
    if (text.isEmpty() || !writeLocal(received, text))
        return false;
    // Until the service's copy was read, an upload could replace it with
    // a shorter list.
    if (list.remoteRead)
        queueUpload(received, text);
    // The result speaks of the local file only; it is true even if no upload was queued.
    return true;
}

bool ZuNetMessages::writeLocal(bool received, const QString& text)
{
    const QString local = localFile(received);
    if (local.isEmpty())
        return false;
    // UTF-8 without byte order mark, replacing the file whole.
    QString why;
    if (writeFileAtomically(local, text.toUtf8(), &why)) {
        // A success arms the report again: three failures in a row give one message, and a failure
        // after the next success gives another.
        m_localWriteFailing = false;
        return true;
    }
    // Once per run of failures: the poll tries again every time messages come.
    if (!m_localWriteFailing)
        m_client->reportMessage(tr("Can't write local file! %1").arg(why), 0);
    m_localWriteFailing = true;
    return false;
}

void ZuNetMessages::queueUpload(bool received, const QString& text)
{
    const QString remote = remoteFile(received);
    if (remote.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_uploadMutex);
        // Each list has one slot, and a newer snapshot overwrites a waiting one. Three quick saves
        // therefore send only the last text if the thread has not taken an earlier one yet.
        // Nothing is lost, as each snapshot holds the whole list.
        Upload& upload = received ? m_inboxUpload : m_outboxUpload;
        upload.remote = remote;
        upload.bytes = text.toUtf8();
        upload.pending = true;
    }
    if (m_thread)
        m_thread->wakeUp();
}

void ZuNetMessages::flushUploads()
{
    std::unique_lock<std::mutex> lock(m_uploadMutex);
    // Both flags are needed: pending covers a copy not yet taken, m_uploading one that is on its
    // way with its slot already free. An ended or inactive thread also ends the wait, since
    // nothing would clear the flags.
    m_uploadDone.wait(lock, [this] {
        return (!m_inboxUpload.pending && !m_outboxUpload.pending && !m_uploading) || !m_thread
            || !m_thread->isActive();
    });
}

void ZuNetMessages::runAction(ZuEventThread* thread)
{
    // Loops until both slots are empty, the received list first, so a copy queued during an upload
    // is sent in the same run. The mutex is not held while uploading, which lets saves continue
    // meanwhile.
    for (;;) {
        Upload upload;
        {
            std::lock_guard<std::mutex> lock(m_uploadMutex);
            Upload* next = m_inboxUpload.pending ? &m_inboxUpload : m_outboxUpload.pending ? &m_outboxUpload : nullptr;
            if (!next || !thread->isActive())
                break;
            // The latest snapshot of the list; later changes queue another.
            upload = *next;
            // Clearing pending and setting m_uploading happen under one lock, so flushUploads
            // cannot see a moment where the copy seems to be neither waiting nor moving.
            next->pending = false;
            next->bytes.clear();
            m_uploading = true;
        }
        // The caches are the client's own files: their copies go unnamed.
        m_client->uploadFile(upload.remote, upload.bytes, false);
        {
            std::lock_guard<std::mutex> lock(m_uploadMutex);
            m_uploading = false;
        }
        m_uploadDone.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_uploadMutex);
        m_uploading = false;
    }
    // Also wakes waiters when nothing was sent, so they check again whether the thread is still
    // active.
    m_uploadDone.notify_all();
}

void ZuNetMessages::threadStarted(ZuEventThread* thread)
{
    Q_UNUSED(thread);
}

void ZuNetMessages::threadFinished(ZuEventThread* thread)
{
    Q_UNUSED(thread);
    {
        // Waiters stop waiting for copies that will not go.
        std::lock_guard<std::mutex> lock(m_uploadMutex);
        m_uploading = false;
    }
    m_uploadDone.notify_all();
}

QList<ZuNetMessage*> ZuNetMessages::parseMessages(const QDomElement& element)
{
    const QList<ZuNetMessage*> parsed = readReply(element, m_client->userId());
    QList<ZuNetMessage*> messages;
    bool toStore = false;
    quint64 highest = 0;
    for (ZuNetMessage* message : parsed) {
        // Counts every parsed entry, status records and repeats included, because the
        // acknowledgement covers all ids up to the highest.
        highest = qMax(highest, message->m_id);
        if (message->isStatus()) {
            messages.append(message);
            continue;
        }
        // Set for a repeated message as well: its earlier write may have failed, so the
        // acknowledgement again depends on a successful save.
        toStore = true;
        // Its acknowledgement did not reach the service: it is kept once.
        load(true, false);
        // Id 0 means the service gave no usable id; such messages are kept without a check for
        // repeats.
        if (message->m_id != 0 && holds(m_received, message)) {
            delete message;
            continue;
        }
        keep(m_received, message);
        messages.append(message);
    }
    // A burst of messages is one write and one copy; only what is in the
    // cache is acknowledged.
    if (!toStore || save(true))
        m_acknowledgedId = qMax(m_acknowledgedId, highest);
    // The pointers are still valid although save may have merged the service's copy, because a
    // merge deletes only newly read doubles, not messages already held.
    return messages;
}

QList<ZuNetMessage*> ZuNetMessages::readReply(const QDomElement& element, quint64 receiverId)
{
    QList<ZuNetMessage*> messages;
    if (element.isNull())
        return messages;
    for (const QDomElement& entry : messageElementsBelow(element)) {
        const quint64 id = messageNumberOr0(entry, kMessageId);
        quint64 type = 0;
        // The range is checked on the 64-bit value, before the cast to int below could cut a huge
        // number down to a valid type.
        if (!readMessageNumber(entry, kMessageType, &type) || type < quint64(kFirstMessageReplyType) || type > quint64(kLastMessageReplyType))
            continue;
        quint64 sender = 0;
        if (!readMessageNumber(entry, kMessageFrom, &sender))
            continue;
        const quint64 project = messageNumberOr0(entry, kMessageProjectId);
        const quint64 reply = messageNumberOr0(entry, kMessageReplyId);
        const QString text = entry.firstChildElement(QLatin1String(kMessageText)).text();
        bool dateOk = false;
        // Only type and sender are required. A missing or malformed date becomes 0, which places
        // the message before later dates when a merge sorts the list.
        qint64 date = entry.firstChildElement(QLatin1String(kMessageDate)).text().toLongLong(&dateOk);
        if (!dateOk)
            date = 0;
        auto* message = new ZuNetMessage(int(type), sender, text, receiverId, project);
        message->m_date = date;
        message->m_id = id;
        message->m_replyId = reply;
        messages.append(message);
    }
    return messages;
}

QString ZuNetMessages::cacheText(const QList<ZuNetMessage*>& messages)
{
    QDomDocument document;
    QDomElement root = document.createElement(QLatin1String(kMessageCacheRoot));
    document.appendChild(root);
    for (const ZuNetMessage* message : messages) {
        QDomElement entry = document.createElement(QLatin1String(kMessageElement));
        // readCache skips an entry without a type or a receiver id, so these two elements must
        // stay in the format under the same names.
        appendMessageChild(document, entry, kMessageType, QString::number(message->m_type));
        appendMessageChild(document, entry, kMessageText, message->m_text);
        appendMessageChild(document, entry, kMessageReceiverId, QString::number(message->m_receiverId));
        appendMessageChild(document, entry, kMessageSenderId, QString::number(message->m_senderId));
        appendMessageChild(document, entry, kMessageId, QString::number(message->m_id));
        appendMessageChild(document, entry, kMessageReplyId, QString::number(message->m_replyId));
        appendMessageChild(document, entry, kMessageProjectId, QString::number(message->m_projectId));
        appendMessageChild(document, entry, kMessageLinuxTime, QString::number(message->m_date));
        root.appendChild(entry);
    }
    return document.toString(kMessageCacheIndent);
}

bool ZuNetMessages::readCache(const QByteArray& bytes, QList<ZuNetMessage*>* messages)
{
    QDomDocument document;
    // Only bytes that do not parse give false. Unusable entries are skipped and the result is
    // still true, so callers have to look at the list as well.
    if (!document.setContent(bytes))
        return false;
    for (const QDomElement& entry : messageElementsBelow(document.documentElement())) {
        quint64 type = 0;
        quint64 receiver = 0;
        // Wider than the 1 to 17 of readReply: any type from 1 up to the largest int is accepted,
        // which keeps the cast below exact.
        if (!readMessageNumber(entry, kMessageType, &type) || type == 0 || type > quint64(std::numeric_limits<int>::max())
            || !readMessageNumber(entry, kMessageReceiverId, &receiver))
            continue;
        QString text = entry.firstChildElement(QLatin1String(kMessageText)).text();
        if (text.isEmpty())
            text = QLatin1String(kMissingMessageText);
        auto* message = new ZuNetMessage(int(type), messageNumberOr0(entry, kMessageSenderId), text, receiver,
                                         messageNumberOr0(entry, kMessageProjectId));
        message->m_id = messageNumberOr0(entry, kMessageId);
        message->m_replyId = messageNumberOr0(entry, kMessageReplyId);
        message->m_date = qint64(messageNumberOr0(entry, kMessageLinuxTime));
        messages->append(message);
    }
    return true;
}

template <typename Match>
bool ZuNetMessages::removeWhere(bool received, bool sent, Match match)
{
    bool removed = false;
    for (bool inReceived : {true, false}) {
        if (inReceived ? !received : !sent)
            continue;
        Box& list = box(inReceived);
        bool changed = false;
        // The loop walks a copy because removeAll changes the list itself.
        const QList<ZuNetMessage*> copy = list.messages;
        for (ZuNetMessage* message : copy) {
            if (!match(message))
                continue;
            list.messages.removeAll(message);
            delete message;
            // The set still holds the deleted message's key; left marked as current, it would make
            // holds reject an equal message that arrives later.
            list.keysCurrent = false;
            changed = true;
        }
        if (changed) {
            // Must be set before save, which otherwise refuses an empty list. Saving after the
            // inner loop makes one write per list, however many messages went.
            list.mustWrite = true;
            save(inReceived);
            removed = true;
        }
    }
    return removed;
}

bool ZuNetMessages::removeMessages(int type, const QString& text, qint64 date, bool received, bool sent)
{
    return removeWhere(received, sent, [&](const ZuNetMessage* message) {
        return message->m_type == type && message->m_text == text && (date == 0 || date == message->m_date);
    });
}

bool ZuNetMessages::removeMessageById(quint64 messageId, bool received, bool sent)
{
    // Messages that got no id from the service all hold 0, so passing 0 removes every one of them
    // from the chosen lists.
    return removeWhere(received, sent, [&](const ZuNetMessage* message) { return message->m_id == messageId; });
}

bool ZuNetMessages::removeMessage(ZuNetMessage* message)
{
    // Compares addresses and never reads through the argument, so an equal message elsewhere stays
    // and a pointer the store does not hold just gives false.
    return message && removeWhere(true, true, [message](const ZuNetMessage* held) { return held == message; });
}

// Unlike clear, this goes through save and keeps the read flags; a list that is already empty is
// not written.
bool ZuNetMessages::clearMessages(bool received, bool sent)
{
    // Written like the other removals: the service's copy would refill the lists.
    return removeWhere(received, sent, [](const ZuNetMessage*) { return true; });
}
