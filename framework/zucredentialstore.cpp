#include "framework/zucredentialstore.h"

#include "framework/zukeyringcredentialstore.h"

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

ZuCredentialStore* ZuCredentialStore::instance()
{
    std::unique_ptr<ZuCredentialStore>& store = processCredentialStore();
    if (!store)
        store = makeDefaultCredentialStore();
    return store.get();
}

void ZuCredentialStore::setInstance(std::unique_ptr<ZuCredentialStore> store)
{
    processCredentialStore() = std::move(store);
}
