#pragma once

#include "framework/zucredentialstore.h"

#include <QHash>

namespace orvanta::test {

// A credential store in memory, for tests of what is remembered. Install
// it through ZuCredentialStore::setInstance; passwords() shows its contents.
class MemoryCredentialStore : public ZuCredentialStore
{
public:
    bool readPassword(const QString& key, QString* password) override;
    bool writePassword(const QString& key, const QString& password) override;
    bool removePassword(const QString& key) override;

    QHash<QString, QString> passwords() const { return m_passwords; }
    void clear() { m_passwords.clear(); }

private:
    QHash<QString, QString> m_passwords;
};

} // namespace orvanta::test
