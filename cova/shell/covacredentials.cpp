/*
 * Keeps the remembered log-in in two places, the saved flag and user name in the settings and the
 * password in the credential store, and keeps them in step. The stored user name is the only way
 * back to the password's key, so methods that replace or clear the name read it first. Store calls
 * may turn the event loop, which is why a closing page takes a deferred removal instead. The
 * functions at the end convert the older text form of a password, which moveSettingsPassword()
 * reads once and then drops.
 */
#include "cova/shell/covacredentials.h"

#include "cloud/zumediaprojectclient.h"
#include "framework/zucredentialstore.h"
#include "framework/zusettingsstore.h"

#include <QByteArray>
#include <QPointer>
#include <QSettings>

#include <memory>

namespace {

constexpr char kCredentialsSavedKey[] = "credentials/saved";
constexpr char kCredentialsUserNameKey[] = "credentials/userName";
constexpr char kCredentialsOldPasswordKey[] = "credentials/password";
constexpr char kCredentialsTrue[] = "true";
constexpr char kCredentialsFalse[] = "false";

// Swaps the two characters of every pair that starts before the last pair.
QByteArray swapDigitPairs(QByteArray text)
{
    char* data = text.data();
    // "123456" becomes "214356": the pairs at 0 and 2 are swapped, while the one at 4 fails 4 + 2
    // < 6. The length never changes, so a second pass restores the text.
    for (int i = 0; i + 2 < text.size(); i += 2) {
        const char first = data[i];
        data[i] = data[i + 1];
        data[i + 1] = first;
    }
    return text;
}

bool savedIn(const QSettings& settings)
{
    return settings.value(QLatin1String(kCredentialsSavedKey)).toString() == QLatin1String(kCredentialsTrue);
}

QString userNameIn(const QSettings& settings)
{
    return settings.value(QLatin1String(kCredentialsUserNameKey)).toString();
}

// The store, once what was left for later has reached it.
ZuCredentialStore* credentialStore()
{
    // Otherwise a removal that keepAtClose() put off could still take away a password written now
    // under the same key.
    ZuCredentialStore::finishPendingRemovals();
    return ZuCredentialStore::instance();
}

// A failed save reaches the status line through the client, when one is there.
void saveCredentialSettings(ZuMediaProjectClient* client, QSettings& settings)
{
    if (client)
        client->saveSettings(settings, ZuMediaProjectClient::SettingsKind::LogInChoices);
    else
        ZuSettingsStore::save(settings);
}

void writeCredentialSetting(ZuMediaProjectClient* client, const char* key, const QString& value)
{
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->setValue(QLatin1String(key), value);
    saveCredentialSettings(client, *settings);
}

} // namespace

CovaCredentials::CovaCredentials(ZuMediaProjectClient* client)
    : m_client(client)
{
}

bool CovaCredentials::isSaved()
{
    return savedIn(*ZuSettingsStore::open());
}

void CovaCredentials::setSaved(bool saved, ZuMediaProjectClient* client)
{
    writeCredentialSetting(client, kCredentialsSavedKey, QLatin1String(saved ? kCredentialsTrue : kCredentialsFalse));
}

QString CovaCredentials::userName()
{
    return userNameIn(*ZuSettingsStore::open());
}

QString CovaCredentials::password()
{
    const QString name = userName();
    QString password;
    // Without a remembered name there is no key to ask for, and the result stays empty.
    if (!name.isEmpty())
        credentialStore()->readPassword(keyOf(name), &password);
    return password;
}

bool CovaCredentials::remember(const QString& name, const QString& password)
{
    // Read before the new name is written below, as the old key could not be found afterwards.
    const QString previous = userName();
    ZuCredentialStore* store = credentialStore();
    // Keys are compared, not names: two spellings that clean to the same key share one entry,
    // which must stay.
    if (!previous.isEmpty() && keyOf(previous) != keyOf(name))
        store->removePassword(keyOf(previous));
    writeCredentialSetting(m_client, kCredentialsUserNameKey, name);
    if (password.isEmpty() || name.isEmpty()) {
        store->removePassword(keyOf(name));
        // Forgetting on purpose counts as success; a password without a name cannot be kept and
        // gives false.
        return password.isEmpty();
    }
    return store->writePassword(keyOf(name), password);
}

void CovaCredentials::rememberLogIn(const QString& name, const QString& password)
{
    if (isSaved())
        remember(name, password);
    else
        forgetAll();
}

void CovaCredentials::keepAtClose(bool passwordFieldEmpty)
{
    const bool saved = isSaved();
    // With the box on and a password still in the field, everything stays remembered.
    if (saved && !passwordFieldEmpty)
        return;
    const QString name = userName();
    // Goes to the store directly, because credentialStore() would finish pending removals on the
    // spot and a closing page must not wait.
    if (!name.isEmpty())
        ZuCredentialStore::instance()->removePasswordLater(keyOf(name));
    // With the box on only the password goes; the name stays for the next log-in.
    if (!saved)
        writeCredentialSetting(m_client, kCredentialsUserNameKey, QString());
}

void CovaCredentials::forgetPassword()
{
    const QString name = userName();
    if (!name.isEmpty())
        credentialStore()->removePassword(keyOf(name));
}

void CovaCredentials::forgetAll()
{
    // The password goes first, since its key comes from the name that the next line clears.
    forgetPassword();
    writeCredentialSetting(m_client, kCredentialsUserNameKey, QString());
}

void CovaCredentials::moveSettingsPassword()
{
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    if (!settings->contains(QLatin1String(kCredentialsOldPasswordKey)))
        return;
    const QString stored = settings->value(QLatin1String(kCredentialsOldPasswordKey)).toString();
    const QString name = userNameIn(*settings);
    const QString password = decodeStoredPassword(stored);
    // Text that decodes to nothing, or a log-in that is not to be remembered, never reaches the
    // store; the old key is dropped below either way.
    if (savedIn(*settings) && !name.isEmpty() && !password.isEmpty())
        credentialStore()->writePassword(keyOf(name), password);
    settings->remove(QLatin1String(kCredentialsOldPasswordKey));
    saveCredentialSettings(m_client, *settings);
}

bool CovaCredentials::passwordForPage(const QObject* page, QString* password)
{
    // The guard has to exist before the first store call, since the page may be deleted during any
    // of them.
    const QPointer<const QObject> guard(page);
    moveSettingsPassword();
    *password = guard ? this->password() : QString();
    return !guard.isNull();
}

QString CovaCredentials::keyOf(const QString& name) const
{
    // Reading, writing and removing all build their key here, so they agree on the entry; without
    // a client the name itself is the key.
    return m_client ? m_client->cleanUserName(name) : name;
}

QString encodeStoredPassword(const QString& password)
{
    if (password.isEmpty())
        return QString();
    // "ab" gives the digits "6162", swapped to "1662", and those characters written as hexadecimal
    // give "31363632".
    const QByteArray swapped = swapDigitPairs(password.toLatin1().toHex());
    return QString::fromLatin1(swapped.toHex());
}

QString decodeStoredPassword(const QString& stored)
{
    // Undoes the steps from the outside in: "31363632" gives "1662", swapped back to "6162", which
    // is "ab".
    const QByteArray bytes = QByteArray::fromHex(swapDigitPairs(QByteArray::fromHex(stored.toLatin1())));
    // The password ends at the first zero byte; without one, all bytes count.
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}
