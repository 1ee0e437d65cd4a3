#pragma once

#include "cloud/zunetfiletransferer.h"

// The storage service "AWS": files go through one-use storage addresses
// that the cloud service hands out; the service keeps the file index.
class ZuAwsS3 : public ZuNetFileTransferer
{
    Q_OBJECT

public:
    static const char kServiceName[];
    static constexpr qint64 kMaxFileSize = 5000000000;

    explicit ZuAwsS3(QObject* owner);
    ~ZuAwsS3() override;

    // The stored size (request 38); 0 when unknown.
    qint64 fileSize(const QString& remote) override;

    // The address a "url" text holds: hexadecimal bytes up to the first
    // zero byte, read as UTF-8; other characters are skipped.
    static QString decodeAddress(const QString& hexText);

protected:
    bool download(ZuTransferJob* job) override;
    bool upload(ZuTransferJob* job) override;
};
