#pragma once

#include "cloud/zunetfiletransferer.h"

#include <functional>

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

private:
    // How one try of a transfer ended: done, failed for good (reported), or
    // broken off by the service or the network (worth another try).
    enum class Outcome { Failed, Broken, Done };
    struct Attempt
    {
        Outcome outcome = Outcome::Failed;
        ReplyEnd end = ReplyEnd::Finished;
        // Bytes that went through before it ended.
        qint64 moved = 0;
        // The storage answered 404: the one-use address was used up.
        bool addressRefused = false;
    };

    Attempt downloadOnce(ZuTransferJob* job, qint64 size);
    Attempt uploadOnce(ZuTransferJob* job);
    // Tries again while a try breaks off, a few times with pauses between,
    // and reports the last break.
    Attempt tryRepeatedly(ZuTransferJob* job, qint64 size, const std::function<Attempt()>& once);
    // What broke off: the file and how far it came.
    QString whatBroke(ZuTransferJob* job, const Attempt& attempt, qint64 size) const;
    // After a reply that ended in a network error: broken off (worth
    // another try) or failed for good, which it reports.
    void classifyError(ZuTransferJob* job, Attempt* attempt);
    // Settles a try whose reply did not finish (stopped, timed out, network
    // error); false when the reply finished and the try goes on.
    bool settleUnfinished(ZuTransferJob* job, Attempt* attempt);
    // Network errors of a connection that broke off rather than of a
    // refusal.
    static bool isTransient(int networkError);
};
