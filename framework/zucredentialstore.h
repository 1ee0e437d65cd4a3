#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Where remembered passwords are kept, by key. This base is the store of a
// system without a keyring: it remembers nothing, so every read finds
// nothing and every write fails. Backends that keep passwords derive from
// it. GUI thread only.
class ZuCredentialStore
{
public:
    ZuCredentialStore() = default;
    virtual ~ZuCredentialStore();

    ZuCredentialStore(const ZuCredentialStore&) = delete;
    ZuCredentialStore& operator=(const ZuCredentialStore&) = delete;

    // The password kept under the key; false when there is none or the
    // store could not answer.
    virtual bool readPassword(const QString& key, QString* password);
    // Keeps the password under the key; false when it is not kept.
    virtual bool writePassword(const QString& key, const QString& password);
    // Forgets the key's password; true when none is kept afterwards.
    virtual bool removePassword(const QString& key);

    // Forgets the key's password without waiting for the store: at the next
    // turn of the event loop, or at finishPendingRemovals if that comes
    // first. For callers that must not wait (destructors).
    void removePasswordLater(const QString& key);
    // Forgets now what was left for later. Callers of the other operations
    // run it first, so the store sees every operation in order; the program
    // runs it once its windows are gone, while it can still wait.
    static void finishPendingRemovals();

    // The process-wide store: the desktop keyring when the build has one,
    // otherwise this base. Made on first use.
    static ZuCredentialStore* instance();
    // Replaces the process-wide store (tests); null goes back to the default.
    static void setInstance(std::unique_ptr<ZuCredentialStore> store);

private:
    QStringList m_pendingRemovals;
    bool m_removalsQueued = false;
    bool m_removing = false;
};
