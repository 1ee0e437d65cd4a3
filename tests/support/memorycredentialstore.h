#pragma once

#include "framework/zucredentialstore.h"

#include <QHash>

#include <functional>

namespace orvanta::test {

// A credential store in memory, for tests of what is remembered. Install
// it through ZuCredentialStore::setInstance; passwords() shows its contents.
// Made slow, each operation waits in an event loop of its own, as the
// desktop keyring does, and runs an action while it waits.
class MemoryCredentialStore : public ZuCredentialStore
{
public:
    bool readPassword(const QString& key, QString* password) override;
    bool writePassword(const QString& key, const QString& password) override;
    bool removePassword(const QString& key) override;

    QHash<QString, QString> passwords() const { return m_passwords; }
    void clear() { m_passwords.clear(); }
    // The next operation waits and runs the action meanwhile (once).
    void waitNextRunning(const std::function<void()>& whileWaiting) { m_whileWaiting = whileWaiting; }
    // Operations so far.
    int operations() const { return m_operations; }

private:
    void operate();

    QHash<QString, QString> m_passwords;
    std::function<void()> m_whileWaiting;
    int m_operations = 0;
};

} // namespace orvanta::test
