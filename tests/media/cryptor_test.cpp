/*
 * Checks ZuCryptor through its public calls: data goes through encode() and back through decode(),
 * with compression and Blowfish encryption switched separately. Fixed vectors pin the cipher's
 * byte order, and further tests cover container sizes, the limits on keys, damaged input and the
 * agreement with qCompress(). An object starts with the document key, which comes from the user's
 * settings, until setKey() replaces it. The settings outlive a test, so the one that changes them
 * clears the crypto group before and after its work.
 */
#include "media/zucryptor.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSettings>
#include <QtEndian>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A linear congruential sequence with a fixed seed: the same size gives the same bytes on each
// run, and a failure can be repeated. The unsigned product wraps modulo 2^32 by definition. The
// top byte is used because the low bits of such a sequence repeat after a short period.
QByteArray patterned(int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 0x12345678u;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// QSettings cannot be copied. Returning the temporary directly works through guaranteed elision,
// while a named local would not compile. Format, scope and names must lead to the store ZuCryptor
// uses, since a later test reads there what ZuCryptor wrote.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// Key material is given as stored; the cipher sees it in the key order.
struct VectorCase {
    const char* name;
    QByteArray key;
    QByteArray plain;
    QByteArray cipher;
};

TEST(ZuCryptorTest, KnownBlowfishVectors)
{
    // The stored key holds its two-byte pairs back to front: yz, wx ... cd, ab reaches the cipher
    // as the alphabet. Each four-byte half of a block is reversed as well, so WOLBHSIF stands for
    // BLOWFISH. The case with two equal blocks gives the same eight bytes twice, because blocks
    // are enciphered independently of each other.
    const VectorCase cases[] = {
        {"alphabet key", QByteArray("yzwxuvstqropmnklijghefcdab"), QByteArray("WOLBHSIF"),
         hex("fed04e3203a213f4")},
        {"eight byte key", hex("32107654ba98fedc"), hex("67452301efcdab89"), hex("0fabce0a8da2a0c6")},
        {"alphabet key, two equal blocks", QByteArray("yzwxuvstqropmnklijghefcdab"),
         QByteArray("WOLBHSIFWOLBHSIF"), hex("fed04e3203a213f4fed04e3203a213f4")},
        {"56-character key", QByteArray("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST"),
         QByteArray("avrO!atn"), hex("678239e6542e42b5")},
        {"odd length key", QByteArray("abcde"), QByteArray("43218765"), hex("9968e3efee2f721d")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuCryptor cryptor(false, true);
        // setKey() takes a C string, so a key in this table must not contain a zero byte.
        cryptor.setKey(c.key.constData());
        EXPECT_EQ(cryptor.encode(c.plain).toHex(), c.cipher.toHex());
        EXPECT_EQ(cryptor.decode(c.cipher).toHex(), c.plain.toHex());
    }
}

TEST(ZuCryptorTest, RoundTripsEveryLengthAndFlagPair)
{
    constexpr int kMiB = 1024 * 1024;
    QVector<int> lengths;
    // 0 to 17 covers no block, one and two full blocks, and the lengths on either side of those
    // limits.
    for (int n = 0; n <= 17; ++n)
        lengths << n;
    lengths << kMiB;
    const bool flagPairs[][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& flags : flagPairs) {
        const bool compress = flags[0];
        const bool encrypt = flags[1];
        // One object serves all the lengths, so anything left over from an earlier call would show
        // up in a later one.
        ZuCryptor cryptor(compress, encrypt);
        for (int length : lengths) {
            SCOPED_TRACE(testing::Message() << "compress " << compress << " encrypt " << encrypt
                                            << " length " << length);
            const QByteArray data = patterned(length);
            const QByteArray original = data;
            const QByteArray container = cryptor.encode(data);
            EXPECT_EQ(data, original); // the caller's array is left alone
            if (encrypt) {
                EXPECT_EQ(container.size() % 8, 0);
            }
            // Encryption fills the last block with zeros and does not record the true length, so
            // these zeros come back from decode(): 9 bytes return with 7 more, while 8 return
            // unchanged since (8 - 0) % 8 is 0. A compressed stream marks its own end and returns
            // exactly.
            QByteArray expected = data;
            if (encrypt && !compress)
                expected.append(QByteArray((8 - length % 8) % 8, '\0'));
            EXPECT_EQ(cryptor.decode(container), expected);
            // Same object, explicit flags: same container, no random element.
            EXPECT_EQ(cryptor.encode(data, compress, encrypt), container);
        }
    }
}

TEST(ZuCryptorTest, ContainerSizes)
{
    struct Case {
        const char* name;
        int length;
        bool compress;
        bool encrypt;
        int size;
    };
    // Compressing nothing still leaves the four-byte size field, which encryption then fills up to
    // one block of 8. Encrypting nothing gives nothing.
    const Case cases[] = {
        {"empty, encrypt only", 0, false, true, 0},
        {"empty, compress and encrypt", 0, true, true, 8},
        {"empty, compress only", 0, true, false, 4},
        {"one block", 8, false, true, 8},
        {"one byte over a block", 9, false, true, 16},
        {"plain", 9, false, false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuCryptor cryptor(false, false);
        // The object is built with both flags off, so the sizes show that the explicit arguments
        // take precedence.
        EXPECT_EQ(cryptor.encode(patterned(c.length), c.compress, c.encrypt).size(), c.size);
    }
    ZuCryptor cryptor(false, true);
    const QByteArray nine("123456789");
    EXPECT_EQ(cryptor.decode(cryptor.encode(nine)), nine + QByteArray(7, '\0'));
}

TEST(ZuCryptorTest, FlagsAndDefaultKey)
{
    ZuCryptor cryptor(true, false);
    EXPECT_TRUE(cryptor.compress());
    EXPECT_FALSE(cryptor.encrypt());
    cryptor.setCompress(false);
    cryptor.setEncrypt(true);
    EXPECT_FALSE(cryptor.compress());
    EXPECT_TRUE(cryptor.encrypt());
    // An object that was given no key uses the document key.
    EXPECT_EQ(QByteArray(cryptor.key()), ZuCryptor::documentKey());
    EXPECT_EQ(ZuCryptor::documentKey().size(), 56);
    EXPECT_EQ(ZuCryptor::requestTableKey().size(), 56);
    EXPECT_NE(ZuCryptor::documentKey(), ZuCryptor::requestTableKey());
}

TEST(ZuCryptorTest, SetKeyEdgeCases)
{
    const QByteArray previous("previous-key");
    // The table below keeps bare pointers into these two arrays, so they have to live as long as
    // the table.
    const QByteArray longest(ZuCryptor::kMaxKeyLength, 'k');
    const QByteArray tooLong(ZuCryptor::kMaxKeyLength + 1, 'k');
    struct Case {
        const char* name;
        const char* key;
        QByteArray expected;
    };
    // Keys from four characters up to kMaxKeyLength are taken. Anything else, null included,
    // leaves the earlier key in force.
    const Case cases[] = {
        {"null", nullptr, previous},
        {"empty", "", previous},
        {"three characters", "abc", previous},
        {"four characters", "abcd", QByteArray("abcd")},
        {"odd length", "abcde", QByteArray("abcde")},
        {"longest", longest.constData(), longest},
        {"one past the longest", tooLong.constData(), previous},
    };
    // 40 bytes are exactly five blocks, so no zeros are added and decode() must return the very
    // same array.
    const QByteArray data = patterned(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuCryptor cryptor(false, true);
        cryptor.setKey(previous.constData());
        const QByteArray before = cryptor.encode(data);
        cryptor.setKey(c.key);
        EXPECT_EQ(QByteArray(cryptor.key()), c.expected);
        const QByteArray after = cryptor.encode(data);
        // The two ciphertexts may be equal only if the key stayed as it was, so this compares one
        // truth value with another.
        EXPECT_EQ(after == before, c.expected == previous);
        EXPECT_EQ(cryptor.decode(after), data);
        // The key order is rebuilt: a fresh object with the same key agrees.
        ZuCryptor fresh(false, true);
        fresh.setKey(c.expected.constData());
        EXPECT_EQ(fresh.encode(data), after);
    }
}

TEST(ZuCryptorTest, WrongKeyOrDamagedContainerFailsCleanly)
{
    ZuCryptor writer(true, true);
    const QByteArray document = QByteArray("<ZuDocument>").repeated(500);
    const QByteArray container = writer.encode(document);
    // The undamaged container has to decode first; otherwise the empty results below would prove
    // nothing.
    ASSERT_EQ(writer.decode(container), document);

    QByteArray flipped = container;
    // One changed bit garbles the whole eight-byte block it lies in once that block is deciphered.
    flipped[container.size() / 2] = char(flipped.at(container.size() / 2) ^ 0x40);
    QByteArray unaligned = container;
    unaligned.chop(3);

    struct Case {
        const char* name;
        QByteArray container;
        const char* key;
    };
    // Where the key is null the reader keeps its default, the one the writer used, so the damage
    // alone must cause the failure. The half is rounded down to whole blocks, for example 72 / 2 /
    // 8 * 8 = 32, so that the missing data is at fault and not the alignment.
    const Case cases[] = {
        {"wrong key", container, "some-other-key"},
        {"truncated to one block", container.left(8), nullptr},
        {"truncated to half", container.left(container.size() / 2 / 8 * 8), nullptr},
        {"not a multiple of the block size", unaligned, nullptr},
        {"one byte flipped", flipped, nullptr},
        {"never encoded", document, nullptr},
        {"all zero", QByteArray(64, '\0'), nullptr},
        {"shorter than a block", QByteArray("abc"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuCryptor reader(true, true);
        if (c.key)
            reader.setKey(c.key);
        EXPECT_TRUE(reader.decode(c.container).isEmpty());
    }
}

TEST(ZuCryptorTest, CompressedFormMatchesQtAndToleratesSizeField)
{
    ZuCryptor cryptor(true, false);
    // The first half hardly compresses and the second half shrinks to almost nothing, so both
    // kinds of data pass through the stream.
    const QByteArray data = patterned(5000) + QByteArray(5000, 'x');
    QByteArray compressed = qCompress(data);
    EXPECT_EQ(cryptor.encode(data), compressed);
    // Seven zeros are the most that encryption can add behind a compressed stream, and decode()
    // has to ignore them.
    EXPECT_EQ(cryptor.decode(compressed + QByteArray(7, '\0')), data);

    struct Case {
        const char* name;
        quint32 declared;
    };
    // The stream's own end decides; the size field only sizes the first buffer.
    const Case cases[] = {
        {"declared zero", 0},
        {"declared too small", 10},
        {"declared huge", 0xFFFFFFF0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray lying = compressed;
        // qCompress() puts the uncompressed length in the first four bytes, big-endian. Calling
        // data() detaches the copy, so the original stays intact for the next case.
        qToBigEndian(c.declared, reinterpret_cast<uchar*>(lying.data()));
        EXPECT_EQ(cryptor.decode(lying), data);
    }
    // A lone size field, or nothing at all, holds no stream.
    EXPECT_TRUE(cryptor.decode(QByteArray(4, '\0')).isEmpty());
    EXPECT_TRUE(cryptor.decode(QByteArray()).isEmpty());
}

TEST(ZuCryptorTest, Digest)
{
    const struct {
        QByteArray data;
        const char* md5;
    } cases[] = {
        {QByteArray(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QByteArray("abc"), "900150983cd24fb0d6963f7d28e17f72"},
    };
    // Both flags are on, yet the digest must be the plain MD5 of the data, as 16 raw bytes and not
    // as hex text.
    ZuCryptor cryptor(true, true);
    for (const auto& c : cases) {
        const QByteArray d = cryptor.digest(c.data);
        EXPECT_EQ(d.size(), 16);
        EXPECT_EQ(d.toHex(), QByteArray(c.md5));
    }
}

TEST(ZuCryptorTest, KeysComeFromSettings)
{
    QSettings settings = userSettings();
    // With the group gone, the two calls below have to fall back on the built-in keys and store
    // them.
    settings.remove(QStringLiteral("crypto"));
    settings.sync();
    // Each call seeds its setting before the setting is read back.
    const QByteArray builtIn = ZuCryptor::documentKey();
    const QByteArray requestKey = ZuCryptor::requestTableKey();
    settings.sync();
    EXPECT_EQ(settings.value(QStringLiteral("crypto/documentKey")).toString().toLatin1(), builtIn);
    EXPECT_EQ(settings.value(QStringLiteral("crypto/requestKey")).toString().toLatin1(), requestKey);

    struct Case {
        const char* name;
        QVariant stored;
        QByteArray expected;
    };
    // A stored key that cannot be used gives way to the built-in one, not to the key of the case
    // before. The explicit length 13 keeps the zero and the eight characters behind it in the
    // value.
    const Case cases[] = {
        {"changed", QStringLiteral("another-installation-wide-key"), QByteArray("another-installation-wide-key")},
        {"too short", QStringLiteral("abc"), builtIn},
        {"too long", QString(ZuCryptor::kMaxKeyLength + 1, QLatin1Char('k')), builtIn},
        // A NUL would end the key material after four characters.
        {"text holding a NUL", QString::fromLatin1("abcd\0efghijkl", 13), builtIn},
        {"bytes holding a NUL", QByteArray("abcd\0efghijkl", 13), builtIn},
        {"bytes", QByteArray("stored-as-bytes-key"), QByteArray("stored-as-bytes-key")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setValue(QStringLiteral("crypto/documentKey"), c.stored);
        settings.sync();
        // The object is made after the setting was changed, since it takes its default key from
        // there.
        ZuCryptor cryptor(true, true);
        EXPECT_EQ(QByteArray(cryptor.key()), c.expected);
        // The key in use is the one reported.
        ZuCryptor same(false, true);
        same.setKey(c.expected.constData());
        EXPECT_EQ(cryptor.encode(QByteArray("8 bytes!"), false, true), same.encode(QByteArray("8 bytes!")));
    }
    // Leaves no test key behind for later tests or runs. The checks above are EXPECT and not
    // ASSERT, so a failing one still lets this line run.
    settings.remove(QStringLiteral("crypto"));
}

} // namespace
