#pragma once

#include "framework/ieventthreadaction.h"

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QSet>
#include <condition_variable>
#include <mutex>

class ZuEventThread;
class ZuMediaProjectClient;
class ZuNetMessage;

// The client's store of received and sent messages. Each list is kept in a
// local XML cache that is also copied to the user's folder on the service;
// the copies go out on the store's own thread, one per burst of changes.
class ZuNetMessages : public QObject, public IEventThreadAction
{
    Q_OBJECT

public:
    explicit ZuNetMessages(ZuMediaProjectClient* client);
    // Sends the pending copies first.
    ~ZuNetMessages() override;

    // Sends the pending copies and ends the store's thread; later copies
    // are not sent. A second call does nothing.
    void stopThread();

    // Deletes every message and empties both lists; no cache is written.
    virtual void clear();
    // The lists; an empty one is first filled from its cache while logged in.
    virtual QList<ZuNetMessage*> receivedMessages();
    virtual QList<ZuNetMessage*> sentMessages();
    // Take ownership and append; the cache is written unless the message is a status record.
    virtual void addReceived(ZuNetMessage* message);
    virtual void addSent(ZuNetMessage* message);
    // Write a list's cache and queue its copy to the service.
    virtual void saveReceived();
    virtual void saveSent();
    // New messages of the "message" elements below a reply element. The
    // received ones join the store (one cache write for all); one the store
    // already holds (equal in every field, id, type, sender, date and text
    // among them: it came again) is dropped. Status records are the
    // caller's to delete.
    virtual QList<ZuNetMessage*> parseMessages(const QDomElement& element);
    // The highest service id of the replies' messages this session has
    // stored in its cache (status records: handed to the caller). The poll
    // carries it, so the service drops those; the others come again.
    quint64 acknowledgedId() const { return m_acknowledgedId; }
    // Remove and delete matching messages: by type and text (any date for
    // 0), by id, or all. Each changed list is written. True when one went.
    virtual bool removeMessages(int type, const QString& text, qint64 date, bool received, bool sent);
    virtual bool removeMessageById(quint64 messageId, bool received, bool sent);
    virtual bool clearMessages(bool received, bool sent);
    // Removes and deletes that one message from whichever list holds it.
    bool removeMessage(ZuNetMessage* message);

    // Waits until every queued copy has gone to the service.
    void flushUploads();

    // Pure forms of the formats, for tests and fuzzing. The messages of a
    // reply element addressed to the receiver (types 1 to 17 with a sender);
    // the caller owns them.
    static QList<ZuNetMessage*> readReply(const QDomElement& element, quint64 receiverId);
    // The cache document of a list, serialised with an indentation of 1.
    static QString cacheText(const QList<ZuNetMessage*>& messages);
    // The messages of a cache document (a type other than 0 and a receiver
    // each); false when the bytes are no XML document. The caller owns them.
    static bool readCache(const QByteArray& bytes, QList<ZuNetMessage*>* messages);

    ZuNetMessages(const ZuNetMessages&) = delete;
    ZuNetMessages& operator=(const ZuNetMessages&) = delete;

protected:
    // IEventThreadAction: the store's thread sends the queued copies.
    void runAction(ZuEventThread* thread) override;
    void threadStarted(ZuEventThread* thread) override;
    void threadFinished(ZuEventThread* thread) override;

private:
    // One list and what this session knows of its caches. The service's
    // copy is written only once it was read (or is known to be absent), so
    // a failed read never lets a short list replace it.
    struct Box
    {
        QList<ZuNetMessage*> messages;
        bool localRead = false;
        bool remoteTried = false;
        bool remoteRead = false;
        // Emptied by removals: written even when empty.
        bool mustWrite = false;
        // The messages' keys (every field), so a message that comes again
        // is found without a walk of the list; rebuilt after removals.
        QSet<QByteArray> keys;
        bool keysCurrent = false;
    };
    // A copy waiting for the store's thread.
    struct Upload
    {
        QString remote;
        QByteArray bytes;
        bool pending = false;
    };

    Box& box(bool received);
    // The list's cache file here and its copy on the service.
    QString localFile(bool received) const;
    QString remoteFile(bool received) const;
    // Reads the local cache once and the service's copy until a read
    // succeeds (again only when retryRemote), merging both into the list.
    void load(bool received, bool retryRemote);
    // True when the list is in its local cache now.
    bool save(bool received);
    // Writes the list to its local cache; false after reporting a failure.
    bool writeLocal(bool received, const QString& text);
    // Queues the text as the service's copy of the list.
    void queueUpload(bool received, const QString& text);
    // Appends without writing; loads the cache first so it is not overwritten.
    void append(bool received, ZuNetMessage* message);
    // Whether the list holds a message equal in every field.
    static bool holds(Box& list, const ZuNetMessage* message);
    // Appends to the list, keeping its keys.
    static void keep(Box& list, ZuNetMessage* message);
    // Adds the others' messages the list lacks (deleting the rest) and
    // keeps the list in date order; messages of one date keep their order.
    static void mergeInto(Box& list, const QList<ZuNetMessage*>& others);
    template <typename Match>
    bool removeWhere(bool received, bool sent, Match match);

    ZuMediaProjectClient* m_client = nullptr;
    Box m_received;
    Box m_sent;
    quint64 m_acknowledgedId = 0;
    // The last write of a local cache failed: the next failure says nothing.
    bool m_localWriteFailing = false;
    ZuEventThread* m_thread = nullptr;
    // The copies and whether one is on its way; under m_uploadMutex.
    std::mutex m_uploadMutex;
    std::condition_variable m_uploadDone;
    Upload m_inboxUpload;
    Upload m_outboxUpload;
    bool m_uploading = false;
};
