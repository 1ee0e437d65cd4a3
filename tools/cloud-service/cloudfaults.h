#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>

// One injected fault. The fields combine: a delay before a truncated body,
// a status with the normal reply, and so on.
struct CloudFault
{
    enum class Session { Normal, Zero, Missing, Text };

    // Wait this long before answering.
    int delayMs = 0;
    // Close the connection without sending a byte of the reply.
    bool closeWithoutReply = false;
    // Send this many bytes of the body, then close (a truncated body).
    qint64 cutAfterBytes = -1;
    // HTTP status instead of 200.
    int httpStatus = 0;
    // Raw body instead of the reply (such as "601 Service not available").
    std::optional<QByteArray> body;
    // "sessionid" of the reply: 0, left out, or "abc".
    Session session = Session::Normal;
    // Reply with this error text instead of carrying out the request.
    QString errorText;
    // Reply with a tag element that holds neither "success" nor "error".
    bool neitherSuccessNorError = false;
    // Send the body this many bytes at a time, this far apart.
    int trickleBytes = 0;
    int trickleIntervalMs = 0;
    // After this many body bytes (sent or, for uploads, received), stop for
    // stallMs before going on.
    qint64 stallAfterBytes = -1;
    int stallMs = 0;
    // Requests the fault still applies to; 0 or below for every one.
    int remaining = -1;

    // Whether the request itself is carried out.
    bool replacesReply() const { return closeWithoutReply || body || !errorText.isEmpty() || neitherSuccessNorError; }
};

// Faults by request tag or storage token, for tests.
class CloudFaults
{
public:
    void set(const QString& key, const CloudFault& fault);
    void clear(const QString& key);
    void clearAll();
    // The fault for the key, counting one use.
    std::optional<CloudFault> take(const QString& key);
    // Stalls of a body begun so far: the service has sent (or received)
    // stallAfterBytes of it and holds. A test acts mid-body once it grows.
    void noteStall() { ++m_stallsBegun; }
    int stallsBegun() const { return m_stallsBegun.load(); }

private:
    std::atomic<int> m_stallsBegun{0};
    std::mutex m_mutex;
    QHash<QString, CloudFault> m_faults;
};
