/*
 * Every read, write and removal passes through operate() before it touches the hash, so an action
 * queued for the wait has run in full by then.
 */
#include "support/memorycredentialstore.h"

#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace orvanta::test {

void MemoryCredentialStore::operate()
{
    ++m_operations;
    if (!m_whileWaiting)
        return;
    // What the keyring's wait does: queued calls run meanwhile.
    const std::function<void()> action = std::exchange(m_whileWaiting, {});
    QEventLoop loop;
    // The timer can fire only inside exec(), so quit() always finds the loop running.
    QTimer::singleShot(0, &loop, [&] {
        action();
        loop.quit();
    });
    loop.exec();
}

bool MemoryCredentialStore::readPassword(const QString& key, QString* password)
{
    operate();
    // Looked up after the wait, so the read sees what the action changed.
    const auto found = m_passwords.constFind(key);
    if (password)
        *password = found == m_passwords.constEnd() ? QString() : found.value();
    return found != m_passwords.constEnd();
}

bool MemoryCredentialStore::writePassword(const QString& key, const QString& password)
{
    operate();
    m_passwords.insert(key, password);
    return true;
}

bool MemoryCredentialStore::removePassword(const QString& key)
{
    operate();
    m_passwords.remove(key);
    return true;
}

} // namespace orvanta::test
