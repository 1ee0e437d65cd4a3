#pragma once

#include <QString>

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

    // The process-wide store: the desktop keyring when the build has one,
    // otherwise this base. Made on first use.
    static ZuCredentialStore* instance();
    // Replaces the process-wide store (tests); null goes back to the default.
    static void setInstance(std::unique_ptr<ZuCredentialStore> store);
};
