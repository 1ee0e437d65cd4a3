/*
 * Draws random material from OpenSSL and derives the password hash with it. Failure shows as an
 * empty value or an id of 0, so callers have to test the result before they use it.
 */
#include "cloudsecrets.h"

#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int kTokenBytes = 16;
// Keeps the low 62 bits, so an id stays positive as a qint64.
constexpr quint64 kIdMask = (quint64(1) << 62) - 1;

} // namespace

QByteArray CloudSecrets::randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        return QByteArray();
    return bytes;
}

qint64 CloudSecrets::randomId()
{
    for (;;) {
        const QByteArray bytes = randomBytes(sizeof(quint64));
        if (bytes.isEmpty())
            return 0;
        quint64 value = 0;
        memcpy(&value, bytes.constData(), sizeof(value));
        value &= kIdMask;
        // Zero stands for failure, so a drawn zero is thrown away and drawn again.
        if (value != 0)
            return qint64(value);
    }
}

QString CloudSecrets::randomToken()
{
    // Sixteen bytes give 32 lower-case digits; a failed draw gives an empty token.
    return QString::fromLatin1(randomBytes(kTokenBytes).toHex());
}

QByteArray CloudSecrets::hash(const QByteArray& secret, const QByteArray& salt, int iterations)
{
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(),
                          reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(), iterations,
                          EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

bool CloudSecrets::sameBytes(const QByteArray& a, const QByteArray& b)
{
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
