#include "support/memorycredentialstore.h"

namespace orvanta::test {

bool MemoryCredentialStore::readPassword(const QString& key, QString* password)
{
    const auto found = m_passwords.constFind(key);
    if (password)
        *password = found == m_passwords.constEnd() ? QString() : found.value();
    return found != m_passwords.constEnd();
}

bool MemoryCredentialStore::writePassword(const QString& key, const QString& password)
{
    m_passwords.insert(key, password);
    return true;
}

bool MemoryCredentialStore::removePassword(const QString& key)
{
    m_passwords.remove(key);
    return true;
}

} // namespace orvanta::test
