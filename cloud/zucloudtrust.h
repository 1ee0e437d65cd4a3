#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

// TLS trust of the cloud client's network managers: the system's CAs plus
// the CA file the service key names. Of all TLS errors the client tolerates
// only the host-name mismatch of exactly the bundled service certificate.
class ZuCloudTrust
{
public:
    // The configuration every request of the client carries, made once
    // from ZuCloudServiceKey::instance().
    static QSslConfiguration configuration();
    // The system's CAs plus the certificates of caFile (a file or a
    // resource path; empty for none). A file that cannot be read or holds
    // no certificate adds nothing and says why in *error.
    static QSslConfiguration configurationWith(const QString& caFile, QString* error);

    // The service certificate bundled as ":/images/sslcert.pem" (null when missing).
    static QSslCertificate bundledCertificate();
    // The errors a reply is told to ignore: the bundled certificate's
    // host-name mismatch, nothing when there is no bundled certificate.
    static QList<QSslError> toleratedErrors();
};
