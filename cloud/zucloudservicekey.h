#pragma once

#include <QString>
#include <QStringList>

class ZuRegistry;

// Where the cloud service is and which CA vouches for it, from the registry
// key "HKEY_LOCAL_MACHINE\SOFTWARE\Tarvik\Orvanta\Cloud": "Primary" and
// "Fallback" (https base addresses), "Port" and "CAFile" (a CA certificate
// trusted beside the system's; a file or a resource path). A value that is
// missing or refused keeps the compiled default.
class ZuCloudServiceKey
{
public:
    // The compiled defaults.
    ZuCloudServiceKey();
    // Reads the key of a registry.
    explicit ZuCloudServiceKey(const ZuRegistry& registry);

    // The process-wide key, read from the system registry on first use and
    // again once the system registry was reloaded.
    static ZuCloudServiceKey instance();

    // The base addresses the log-in tries in order, each ending with "/".
    QStringList serverAddresses() const;
    // The port put onto every address.
    int port() const;
    // Empty when only the system's CAs are trusted.
    QString caFile() const;
    // Values that were refused, as "name: reason".
    QStringList problems() const;

    static const char kKeyPath[];

private:
    void readAddress(const ZuRegistry& registry, const char* name, QString* address);

    QString m_primary;
    QString m_fallback;
    int m_port;
    QString m_caFile;
    QStringList m_problems;
};
