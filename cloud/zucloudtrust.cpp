/*
 * Assembles the TLS configuration and the short list of tolerated errors. configuration() takes
 * the CA path from the service key, has configurationWith() read it, and keeps the result for the
 * life of the process, so a registry reloaded later does not alter it. Both functions that open
 * files register the compiled-in resources first, because ":/" paths resolve only after that.
 */
#include "cloud/zucloudtrust.h"

#include "cloud/zucloudservicekey.h"

#include <QFile>

// Outside any namespace: the resource's init function lives in the global one.
static void initCloudResources()
{
    Q_INIT_RESOURCE(cloudresources);
}

namespace {

constexpr char kBundledCertificate[] = ":/images/sslcert.pem";

} // namespace

QSslConfiguration ZuCloudTrust::configuration()
{
    static const QSslConfiguration trusted = [] {
        QString error;
        const QSslConfiguration made = configurationWith(ZuCloudServiceKey::instance().caFile(), &error);
        if (!error.isEmpty())
            qWarning("Cloud trust: %s", qPrintable(error));
        return made;
    }();
    return trusted;
}

QSslConfiguration ZuCloudTrust::configurationWith(const QString& caFile, QString* error)
{
    initCloudResources();
    error->clear();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    if (!caFile.isEmpty()) {
        QFile file(caFile);
        // A file that does not open and one without a PEM certificate both end as an empty list,
        // so a single check below reports either.
        const QList<QSslCertificate> extra = file.open(QIODevice::ReadOnly)
            ? QSslCertificate::fromData(file.readAll(), QSsl::Pem)
            : QList<QSslCertificate>();
        if (extra.isEmpty())
            *error = QStringLiteral("no CA certificate in \"%1\"").arg(caFile);
        authorities += extra;
    }
    // This replaces the whole CA list, which is why the system's certificates were collected into
    // it first.
    configuration.setCaCertificates(authorities);
    return configuration;
}

QSslCertificate ZuCloudTrust::bundledCertificate()
{
    initCloudResources();
    QFile file{QString::fromLatin1(kBundledCertificate)};
    if (!file.open(QIODevice::ReadOnly))
        return QSslCertificate();
    return QSslCertificate(file.readAll(), QSsl::Pem);
}

QList<QSslError> ZuCloudTrust::toleratedErrors()
{
    const QSslCertificate bundled = bundledCertificate();
    if (bundled.isNull())
        return {};
    // The error is bound to the certificate, so a host-name mismatch of a different certificate
    // does not compare equal to it.
    return {QSslError(QSslError::HostNameMismatch, bundled)};
}
