#pragma once

#include <QByteArray>
#include <QVector>

#include <memory>

// Stored container of project documents and the request table: optional
// compression (qCompress form), then Blowfish in ECB mode over zero-padded
// 8-byte blocks read as two little-endian words. No header, no length, no
// checksum: the reader must know which steps were applied.
class ZuCryptor
{
public:
    // Installs the document key (setting "crypto/documentKey").
    ZuCryptor(bool compress, bool encrypt);
    // Installs the given key and reads no settings (build tools).
    ZuCryptor(bool compress, bool encrypt, const QByteArray& key);
    virtual ~ZuCryptor();

    // Key material: a NUL-terminated string of 4 to kMaxKeyLength characters;
    // anything else is ignored and the previous key stays. Builds the key
    // schedule that every later call uses.
    virtual void setKey(const char* key);
    virtual const char* key() const;

    // The object's own flags, used by the one-argument encode and decode.
    virtual bool compress() const;
    virtual void setCompress(bool on);
    virtual bool encrypt() const;
    virtual void setEncrypt(bool on);

    // Container from data; empty data stays empty unless compressed.
    virtual QByteArray encode(QByteArray data, bool compress, bool encrypt);
    virtual QByteArray encode(QByteArray data);
    // Data from a container; the encoder's zero padding stays when not
    // compressed. A container that does not decompress gives an empty array.
    virtual QByteArray decode(QByteArray data, bool compress, bool encrypt);
    virtual QByteArray decode(QByteArray data);

    // Raw 16-byte MD5 digest.
    virtual QByteArray digest(const QByteArray& data);

    // Built-in key material, each readable from the settings store so that
    // it is not compiled in for good; every installation reads the same one.
    static QByteArray documentKey();
    static QByteArray requestTableKey();
    // The value the request table's key setting is seeded with.
    static QByteArray builtInRequestTableKey();

    // Key order entries are signed 8-bit positions.
    static constexpr int kMaxKeyLength = 128;
    static constexpr int kMinKeyLength = 4;
    // Largest decompressed size accepted, whatever the container declares.
    static constexpr int kMaxDecodedSize = 512 * 1024 * 1024;

    ZuCryptor(const ZuCryptor&) = delete;
    ZuCryptor& operator=(const ZuCryptor&) = delete;

private:
    struct KeySchedule;

    void buildKeyOrder();
    QByteArray workingKey();
    void crypt(QByteArray& data, bool decrypt) const;

    QByteArray m_key;
    QVector<qint8> m_keyOrder;
    // Subkeys and boxes of the current key: the schedule costs about as much
    // as enciphering 4 KiB, so it is made once per key, not per call.
    std::unique_ptr<KeySchedule> m_schedule;
    int m_keyLength = 0;
    bool m_compress = false;
    bool m_encrypt = false;
};
