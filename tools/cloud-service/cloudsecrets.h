#pragma once

#include <QByteArray>
#include <QString>

// Random material and the slow salted hash the service keeps of each
// client password digest.
class CloudSecrets
{
public:
    static constexpr int kSaltBytes = 16;
    static constexpr int kHashBytes = 32;
    static constexpr int kDefaultIterations = 100000;

    // Bytes from the system's random source; empty when it fails.
    static QByteArray randomBytes(int count);
    // A random id from 1 to 2^62 - 1; 0 when the random source fails.
    static qint64 randomId();
    // A random token of hexadecimal digits (storage addresses).
    static QString randomToken();

    // PBKDF2 with HMAC-SHA-256 of the secret; empty on failure.
    static QByteArray hash(const QByteArray& secret, const QByteArray& salt, int iterations);
    // Compares in time that does not depend on where the inputs differ.
    static bool sameBytes(const QByteArray& a, const QByteArray& b);
};
