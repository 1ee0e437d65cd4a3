/*
 * Holds the process-wide store in one slot and gives the base class its answers for a system that
 * keeps no passwords. removePasswordLater collects keys in the store and queues a single timer
 * call; finishPendingRemovals then passes them, oldest first, to the current store's virtual
 * removePassword.
 */
#include "framework/zucredentialstore.h"

#include "framework/zukeyringcredentialstore.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// GUI thread only.
std::unique_ptr<ZuCredentialStore>& processCredentialStore()
{
    static std::unique_ptr<ZuCredentialStore> store;
    return store;
}

std::unique_ptr<ZuCredentialStore> makeDefaultCredentialStore()
{
#ifdef ORVANTA_HAVE_KEYCHAIN
    return std::make_unique<ZuKeyringCredentialStore>();
#else
    return std::make_unique<ZuCredentialStore>();
#endif
}

} // namespace

ZuCredentialStore::~ZuCredentialStore() = default;

bool ZuCredentialStore::readPassword(const QString&, QString* password)
{
    if (password)
        password->clear();
    return false;
}

bool ZuCredentialStore::writePassword(const QString&, const QString&)
{
    return false;
}

bool ZuCredentialStore::removePassword(const QString&)
{
    return true;
}

void ZuCredentialStore::removePasswordLater(const QString& key)
{
    m_pendingRemovals.append(key);
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no event loop to run the timer, so the removal
    // happens at once.
    if (!application) {
        finishPendingRemovals();
        return;
    }
    // One queued call drains the whole list, so further keys need no timer of their own.
    if (m_removalsQueued)
        return;
    m_removalsQueued = true;
    // Through the application object, which outlives any store the
    // program replaces this one with.
    QTimer::singleShot(0, application, [] { finishPendingRemovals(); });
}

void ZuCredentialStore::finishPendingRemovals()
{
    // Read from the slot, not through instance(), so that draining never creates a store.
    ZuCredentialStore* store = processCredentialStore().get();
    // A store's own wait may turn the event loop into this again.
    if (!store || store->m_removing)
        return;
    store->m_removing = true;
    // A key appended while removePassword waits is picked up by this same loop.
    while (!store->m_pendingRemovals.isEmpty())
        store->removePassword(store->m_pendingRemovals.takeFirst());
    store->m_removalsQueued = false;
    store->m_removing = false;
}

ZuCredentialStore* ZuCredentialStore::instance()
{
    std::unique_ptr<ZuCredentialStore>& store = processCredentialStore();
    if (!store)
        store = makeDefaultCredentialStore();
    return store.get();
}

void ZuCredentialStore::setInstance(std::unique_ptr<ZuCredentialStore> store)
{
    // The pending keys live in the old store and would be lost with it.
    finishPendingRemovals();
    processCredentialStore() = std::move(store);
}
