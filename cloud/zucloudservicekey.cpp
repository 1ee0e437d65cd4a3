/*
 * Builds the cloud service's settings from compiled defaults overlaid with registry values, and
 * keeps one shared result for the process. The registry constructor runs the default one first, so
 * a value that is absent or refused leaves the compiled one in place. Refused addresses and ports
 * add a line to m_problems, which instance() logs when it reads a registry, not on every call.
 * Callers receive copies, so a later reload does not change a key they already hold.
 */
#include "cloud/zucloudservicekey.h"

#include "platform/zuregistry.h"

#include <QUrl>
#include <QtGlobal>

#include <memory>
#include <mutex>

namespace {

// The local service that scripts/run starts, and the CA the build made for it.
constexpr char kDefaultPrimary[] = "https://127.0.0.2/";
constexpr char kDefaultFallback[] = "https://127.0.0.3/";
constexpr int kDefaultPort = 48443;
#ifdef ORVANTA_PRODUCT
constexpr char kDefaultCaFile[] = "";
#else
constexpr char kDefaultCaFile[] = ":/images/cloudca.pem";
#endif
constexpr int kMaxPort = 65535;
constexpr char kSecureScheme[] = "https";

} // namespace

const char ZuCloudServiceKey::kKeyPath[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarvik\\Orvanta\\Cloud";

ZuCloudServiceKey::ZuCloudServiceKey()
    : m_primary(QLatin1String(kDefaultPrimary))
    , m_fallback(QLatin1String(kDefaultFallback))
    , m_port(kDefaultPort)
    , m_caFile(QLatin1String(kDefaultCaFile))
{
}

ZuCloudServiceKey::ZuCloudServiceKey(const ZuRegistry& registry)
    : ZuCloudServiceKey()
{
    const QString key = QLatin1String(kKeyPath);
    readAddress(registry, "Primary", &m_primary);
    readAddress(registry, "Fallback", &m_fallback);
    QString text;
    if (registry.value(key, QStringLiteral("Port"), &text)) {
        // Surrounding blanks are dropped before parsing: " 8443 " gives 8443, while "0", "70000",
        // "abc" and an empty text are refused and leave 48443. The problem line quotes the text
        // untrimmed.
        bool ok = false;
        const int port = text.trimmed().toInt(&ok);
        if (ok && port > 0 && port <= kMaxPort)
            m_port = port;
        else
            m_problems.append(QStringLiteral("Port: \"%1\" is not a port number").arg(text));
    }
    // An empty value is allowed: it trusts the system's CAs alone.
    if (registry.value(key, QStringLiteral("CAFile"), &text))
        m_caFile = text.trimmed();
}

ZuCloudServiceKey ZuCloudServiceKey::instance()
{
    // The mutex guards readFrom and key together, since a caller must not copy the key while
    // another thread replaces it.
    static std::mutex mutex;
    static std::shared_ptr<const ZuRegistry> readFrom;
    static ZuCloudServiceKey key;
    const std::shared_ptr<const ZuRegistry> registry = ZuRegistry::system();
    std::lock_guard<std::mutex> lock(mutex);
    // The registry read last is held, so a reloaded one never shares its address.
    if (!readFrom || readFrom != registry) {
        // Without a system registry the defaults apply. readFrom then stays null, so the next call
        // builds the key again and picks up a registry as soon as there is one.
        key = registry ? ZuCloudServiceKey(*registry) : ZuCloudServiceKey();
        readFrom = registry;
        for (const QString& problem : key.problems())
            qWarning("Cloud service key: %s", qPrintable(problem));
    }
    // The returned copy is made before the lock is released.
    return key;
}

QStringList ZuCloudServiceKey::serverAddresses() const
{
    return {m_primary, m_fallback};
}

int ZuCloudServiceKey::port() const
{
    return m_port;
}

QString ZuCloudServiceKey::caFile() const
{
    return m_caFile;
}

QStringList ZuCloudServiceKey::problems() const
{
    return m_problems;
}

// Only https with a host is taken: the log-in sends the password digest.
void ZuCloudServiceKey::readAddress(const ZuRegistry& registry, const char* name, QString* address)
{
    QString text;
    if (!registry.value(QLatin1String(kKeyPath), QLatin1String(name), &text))
        return;
    text = text.trimmed();
    // Strict mode makes malformed text invalid instead of letting QUrl repair it, so the text
    // stored below is the text that was checked.
    const QUrl url(text, QUrl::StrictMode);
    // A query or fragment is refused because the text serves as a base: the slash added below
    // would land inside it instead of ending the path.
    if (!url.isValid() || url.scheme() != QLatin1String(kSecureScheme) || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        m_problems.append(QStringLiteral("%1: \"%2\" is not an https address").arg(QLatin1String(name), text));
        return;
    }
    // A text ending in "/api" is stored ending in "/api/"; one that already ends with a slash
    // stays as it is.
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    *address = text;
}
