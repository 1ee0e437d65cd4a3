// Container speed of ZuCryptor beside OpenSSL's Blowfish-ECB and zlib's
// compress on the same bytes, measured in the same run. Both ciphers are
// keyed once, as the cryptor keeps its key schedule, and both return a new
// array per call. Before measuring, the cryptor's output is checked against
// OpenSSL keyed with the cryptor's working key.
#include "media/zucryptor.h"

#include "collectingreporter.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifdef ORVANTA_BENCH_HAVE_OPENSSL
#include <openssl/evp.h>
#include <openssl/provider.h>
#endif

namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * 1024;
// One Blowfish block, the least a call can encrypt, so the time at this size is nearly all
// per-call cost.
constexpr int64_t kFixedCostBytes = 8;
// Sizes are binary but rates are decimal: 64 MiB counts as 67.1 MB.
constexpr double kBytesPerMB = 1e6;
constexpr double kTargetFixedMicroseconds = 1.0;
constexpr double kTargetThroughputRatio = 1.0;

// Text shaped like a project document, so compression has work to do.
const QByteArray& sample(int64_t size)
{
    // Filled on first use and kept, so a 64 MiB text is built once. Callers hold references into
    // the map; QMap keeps each entry in its own node, so a later insert leaves them valid.
    // Benchmarks fetch their sample before the timed loop, which keeps the building out of the
    // figures.
    static QMap<int64_t, QByteArray> samples;
    auto it = samples.find(size);
    if (it != samples.end())
        return *it;
    QByteArray bytes;
    // The slack takes the line that crosses the requested size, before it is cut off below.
    bytes.reserve(int(size + 128));
    // A fixed seed gives the same bytes in every run, so figures from different runs can be
    // compared. The step below relies on quint32 wrapping at 2^32.
    quint32 x = 0x2545F491u;
    while (bytes.size() < size) {
        x = x * 1664525u + 1013904223u;
        bytes += QStringLiteral("  <ZuMediaClip name=\"Take %1\" start=\"%2\" length=\"%3\" color=\"%4\"/>\n")
                     .arg(x % 1000)
                     .arg(double(x % 100000) / 997.0, 0, 'g', 17)
                     .arg(double((x >> 8) % 5000) / 13.0, 0, 'g', 17)
                     .arg(x >> 20)
                     .toUtf8();
    }
    // Cuts to the exact size, often in the middle of a line. That is fine here because the text is
    // only compressed and encrypted, not parsed.
    bytes.truncate(int(size));
    return *samples.insert(size, bytes);
}

void setThroughput(benchmark::State& state, int64_t size)
{
    // Called after the loop, when the iteration count is final.
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_CryptorEncode(benchmark::State& state)
{
    const int64_t size = state.range(0);
    // The second benchmark argument switches compression. The cryptor is built outside the loop,
    // so its setup is not timed.
    ZuCryptor cryptor(state.range(1) != 0, true);
    const QByteArray& data = sample(size);
    for (auto _ : state) {
        // The array is created and freed inside the loop, so each iteration pays for its memory as
        // a caller would.
        QByteArray out = cryptor.encode(data);
        benchmark::DoNotOptimize(out.data());
    }
    setThroughput(state, size);
}

void BM_CryptorDecode(benchmark::State& state)
{
    const int64_t size = state.range(0);
    ZuCryptor cryptor(state.range(1) != 0, true);
    const QByteArray container = cryptor.encode(sample(size));
    for (auto _ : state) {
        QByteArray out = cryptor.decode(container);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts plain bytes, not the container's, so a compressed container is rated on the same
    // basis as zlib's uncompress.
    setThroughput(state, size);
}

// Every call returns a new array: the cost of filling fresh pages alone.
void BM_CopyToNewArray(benchmark::State& state)
{
    const int64_t size = state.range(0);
    const QByteArray& data = sample(size);
    for (auto _ : state) {
        // The pointer constructor copies the bytes. Copying the QByteArray itself would only share
        // its data and measure next to nothing.
        QByteArray out(data.constData(), int(size));
        benchmark::DoNotOptimize(out.data());
    }
    setThroughput(state, size);
}

void BM_ZlibCompress(benchmark::State& state)
{
    const int64_t size = state.range(0);
    const QByteArray& data = sample(size);
    // compressBound is the worst case for this input size, so compress2 cannot run out of room.
    // The buffer is reused across iterations, so unlike the cryptor's rows this one holds no
    // allocation of the output.
    std::vector<Bytef> out(compressBound(uLong(size)));
    for (auto _ : state) {
        // In and out: the capacity going in, the compressed length coming back. It is therefore
        // set anew for each call.
        uLongf length = uLongf(out.size());
        compress2(out.data(), &length, reinterpret_cast<const Bytef*>(data.constData()), uLong(size),
                  Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    setThroughput(state, size);
}

void BM_ZlibUncompress(benchmark::State& state)
{
    const int64_t size = state.range(0);
    const QByteArray& data = sample(size);
    std::vector<Bytef> packed(compressBound(uLong(size)));
    uLongf packedLength = uLongf(packed.size());
    compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(data.constData()), uLong(size),
              Z_DEFAULT_COMPRESSION);
    std::vector<Bytef> out(size_t(size) + 1);
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        // Takes packedLength, the length compress2 reported, since the packed vector is still as
        // long as the worst case.
        uncompress(out.data(), &length, packed.data(), packedLength);
        benchmark::DoNotOptimize(out.data());
    }
    setThroughput(state, size);
}

#ifdef ORVANTA_BENCH_HAVE_OPENSSL
// Set up in main and shared by the check and the benchmarks. They stay null when Blowfish is
// unavailable, and then no OpenSSL benchmark is registered.
EVP_CIPHER* g_blowfish = nullptr;
EVP_CIPHER_CTX* g_encrypt = nullptr;
EVP_CIPHER_CTX* g_decrypt = nullptr;

// The key the cipher sees: the material's positions from last to first, then
// each neighbouring pair exchanged.
QByteArray workingKeyOf(const QByteArray& material)
{
    QByteArray key(material.size(), '\0');
    for (int i = 0; i < material.size(); ++i)
        key[i] = material.at(material.size() - 1 - i);
    char* k = key.data();
    // With an odd length the last byte stays where it is: material 1 2 3 4 5 reverses to 5 4 3 2 1
    // and ends as 4 5 2 3 1.
    for (int i = 0; i + 1 < key.size(); i += 2)
        std::swap(k[i], k[i + 1]);
    return key;
}

EVP_CIPHER_CTX* keyedContext(const QByteArray& key, bool decrypt)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Chooses cipher and direction without a key. Blowfish takes keys of varying length, and the
    // length has to be set before the key is, or the default length would be used.
    EVP_CipherInit_ex(ctx, g_blowfish, nullptr, nullptr, nullptr, decrypt ? 0 : 1);
    EVP_CIPHER_CTX_set_key_length(ctx, key.size());
    // With padding on, decryption would hold back the last block until a final call, and
    // openSslRun makes none.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // The null cipher and the -1 keep the cipher and direction chosen above; only the key is new.
    EVP_CipherInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nullptr, -1);
    return ctx;
}

QByteArray openSslRun(EVP_CIPHER_CTX* ctx, const QByteArray& data)
{
    // Data must be whole 8-byte blocks, as the benchmark sizes are. Then, without padding, one
    // update writes the full output, and since ECB chains nothing from block to block the context
    // can serve the next call as it is.
    QByteArray out(data.size(), Qt::Uninitialized);
    int length = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                     reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    return out;
}

// The cryptor reads each half block as a little-endian word, OpenSSL as a
// big-endian one.
QByteArray swappedWords(QByteArray bytes)
{
    char* b = bytes.data();
    // Reverses each group of four, so 01 02 03 04 becomes 04 03 02 01; a second pass restores it.
    // The argument is a copy, so the caller's array is unchanged.
    for (int i = 0; i + 4 <= bytes.size(); i += 4) {
        std::swap(b[i], b[i + 3]);
        std::swap(b[i + 1], b[i + 2]);
    }
    return bytes;
}

bool sameAsOpenSsl()
{
    // Compression is off, so the container can be compared byte for byte, length included.
    // Decrypting it with g_decrypt also shows that the second context is keyed to match.
    ZuCryptor cryptor(false, true);
    const QByteArray& plain = sample(kKiB);
    const QByteArray ours = cryptor.encode(plain);
    const QByteArray theirs = swappedWords(openSslRun(g_encrypt, swappedWords(plain)));
    return ours == theirs && swappedWords(openSslRun(g_decrypt, swappedWords(ours))) == plain;
}

void openSslBlowfish(benchmark::State& state, EVP_CIPHER_CTX* ctx)
{
    const int64_t size = state.range(0);
    const QByteArray& data = sample(size);
    for (auto _ : state) {
        // No word swaps here, so only the cipher is timed. Decryption runs on the plain sample
        // too: the work per block does not depend on its content, and the result is not used.
        QByteArray out = openSslRun(ctx, data);
        benchmark::DoNotOptimize(out.data());
    }
    setThroughput(state, size);
}

void BM_OpenSslEncrypt(benchmark::State& state)
{
    openSslBlowfish(state, g_encrypt);
}

void BM_OpenSslDecrypt(benchmark::State& state)
{
    openSslBlowfish(state, g_decrypt);
}
#endif

// The sizes of the summary tables. registerBenchmarks lists them again beside the 8-byte size, so
// a new size belongs in both places.
const std::vector<int64_t> kSizes = {kKiB, kMiB, 64 * kMiB};

void registerBenchmarks(bool haveOpenSsl)
{
    using benchmark::RegisterBenchmark;
    for (int64_t size : std::vector<int64_t>{kFixedCostBytes, kKiB, kMiB, 64 * kMiB}) {
        for (int compress = 0; compress <= 1; ++compress) {
            if (size == kFixedCostBytes && compress)
                continue;
            // The order of the arguments makes the name, such as BM_CryptorEncode/1024/0, by which
            // printSummary finds the result.
            RegisterBenchmark("BM_CryptorEncode", BM_CryptorEncode)->Args({size, compress})->Unit(benchmark::kMicrosecond);
            RegisterBenchmark("BM_CryptorDecode", BM_CryptorDecode)->Args({size, compress})->Unit(benchmark::kMicrosecond);
        }
#ifdef ORVANTA_BENCH_HAVE_OPENSSL
        if (haveOpenSsl) {
            RegisterBenchmark("BM_OpenSslEncrypt", BM_OpenSslEncrypt)->Arg(size)->Unit(benchmark::kMicrosecond);
            RegisterBenchmark("BM_OpenSslDecrypt", BM_OpenSslDecrypt)->Arg(size)->Unit(benchmark::kMicrosecond);
        }
#endif
        if (size != kFixedCostBytes) {
            RegisterBenchmark("BM_CopyToNewArray", BM_CopyToNewArray)->Arg(size)->Unit(benchmark::kMicrosecond);
            RegisterBenchmark("BM_ZlibCompress", BM_ZlibCompress)->Arg(size)->Unit(benchmark::kMicrosecond);
            RegisterBenchmark("BM_ZlibUncompress", BM_ZlibUncompress)->Arg(size)->Unit(benchmark::kMicrosecond);
        }
    }
}

double megabytesPerSecond(int64_t size, double seconds)
{
    return seconds > 0 ? double(size) / seconds / kBytesPerMB : 0.0;
}

void printRow(const char* what, int64_t size, double ours, double reference, const char* referenceName)
{
    // A time of zero or less stands for no measurement. A missing reference still prints our rate,
    // with dashes in place of the rest.
    if (ours <= 0)
        return; // filtered out of this run
    const double oursMBs = megabytesPerSecond(size, ours);
    const double refMBs = megabytesPerSecond(size, reference);
    if (reference > 0)
        std::printf("%-28s %10lld %12.1f %12.1f  %-22s %6.2fx\n", what, static_cast<long long>(size), oursMBs, refMBs,
                    referenceName, oursMBs / refMBs);
    else
        std::printf("%-28s %10lld %12.1f %12s  %-22s %7s\n", what, static_cast<long long>(size), oursMBs, "-",
                    referenceName, "-");
}

void printSummary(const CollectingReporter& r, bool haveOpenSsl)
{
    // Rebuilds a registered name; -1 leaves out the compress part for benchmarks with one
    // argument, as in BM_ZlibCompress/1024.
    auto name = [](const char* base, int64_t size, int compress) {
        std::string n = std::string(base) + "/" + std::to_string(size);
        if (compress >= 0)
            n += "/" + std::to_string(compress);
        return n;
    };
    std::printf("\nThroughput (MB/s) and ratio ours / reference (above 1: ours faster)\n");
    std::printf("%-28s %10s %12s %12s  %-22s %7s\n", "operation", "bytes", "ours", "reference", "reference is", "ratio");
    const char* openSsl = haveOpenSsl ? "OpenSSL BF-ECB" : "OpenSSL BF unavailable";
    for (int64_t size : kSizes) {
        printRow("encrypt", size, r.seconds(name("BM_CryptorEncode", size, 0)),
                 r.seconds(name("BM_OpenSslEncrypt", size, -1)), openSsl);
        printRow("decrypt", size, r.seconds(name("BM_CryptorDecode", size, 0)),
                 r.seconds(name("BM_OpenSslDecrypt", size, -1)), openSsl);
        printRow("compress + encrypt", size, r.seconds(name("BM_CryptorEncode", size, 1)),
                 r.seconds(name("BM_ZlibCompress", size, -1)), "zlib compress2");
        printRow("decrypt + uncompress", size, r.seconds(name("BM_CryptorDecode", size, 1)),
                 r.seconds(name("BM_ZlibUncompress", size, -1)), "zlib uncompress");
        // The encrypt time again, now against a bare copy, to show how much of it filling new
        // memory could account for.
        printRow("encrypt", size, r.seconds(name("BM_CryptorEncode", size, 0)),
                 r.seconds(name("BM_CopyToNewArray", size, -1)), "copy to a new array");
    }
    const double oursFixed = r.seconds(name("BM_CryptorEncode", kFixedCostBytes, 0));
    const double refFixed = r.seconds(name("BM_OpenSslEncrypt", kFixedCostBytes, -1));
    if (oursFixed > 0) {
        std::printf("\nFixed cost per call (one 8-byte block): ours %.3f us (target < %.0f us: %s)",
                    oursFixed * 1e6, kTargetFixedMicroseconds,
                    oursFixed * 1e6 < kTargetFixedMicroseconds ? "met" : "not met");
        if (refFixed > 0)
            std::printf(", OpenSSL %.3f us\n", refFixed * 1e6);
        else
            std::printf(", OpenSSL %s\n", haveOpenSsl ? "not measured" : "Blowfish unavailable");
    }
    for (int64_t size : kSizes) {
        // Adds the times rather than averaging two ratios, so the slower direction weighs more:
        // ours 1 + 3 ms against 2 + 2 ms gives 1.00x, where the mean of the ratios would be 1.33x.
        const double ours = r.seconds(name("BM_CryptorEncode", size, 0)) + r.seconds(name("BM_CryptorDecode", size, 0));
        const double ref = r.seconds(name("BM_OpenSslEncrypt", size, -1)) + r.seconds(name("BM_OpenSslDecrypt", size, -1));
        if (ours > 0 && ref > 0) {
            std::printf("Throughput %lld bytes, encrypt + decrypt, ours / OpenSSL BF-ECB: %.2fx (target >= %.1fx: %s)\n",
                        static_cast<long long>(size), ref / ours, kTargetThroughputRatio,
                        ref / ours >= kTargetThroughputRatio ? "met" : "not met");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The cryptor seeds its key setting; keep that out of the user's settings.
    QTemporaryDir settingsDir;
    // Has to come before the first use of ZuCryptor, which is the documentKey call below.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    bool haveOpenSsl = false;
#ifdef ORVANTA_BENCH_HAVE_OPENSSL
    // Blowfish lives in OpenSSL 3's legacy provider.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly turns off OpenSSL's automatic loading of the default one, so
    // it is loaded by hand.
    OSSL_PROVIDER* defaults = OSSL_PROVIDER_load(nullptr, "default");
    g_blowfish = legacy ? EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr) : nullptr;
    haveOpenSsl = g_blowfish != nullptr;
    if (!haveOpenSsl)
        std::printf("OpenSSL Blowfish unavailable: the legacy provider could not be loaded\n");
    if (haveOpenSsl) {
        const QByteArray key = workingKeyOf(ZuCryptor::documentKey());
        g_encrypt = keyedContext(key, false);
        g_decrypt = keyedContext(key, true);
        // Stops before measuring, since a speed ratio between differing outputs would mean
        // nothing.
        if (!sameAsOpenSsl()) {
            std::printf("The cryptor's output differs from OpenSSL BF-ECB with its working key\n");
            return 1;
        }
        std::printf("Checked: the cryptor's output equals OpenSSL BF-ECB with its working key\n");
    }
#else
    std::printf("OpenSSL Blowfish unavailable: built without OpenSSL\n");
#endif

    benchmark::Initialize(&argc, argv);
    // After Initialize, which takes the library's own flags out of argv, and before the run, which
    // sees only what is registered by then.
    registerBenchmarks(haveOpenSsl);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, haveOpenSsl);
    benchmark::Shutdown();

#ifdef ORVANTA_BENCH_HAVE_OPENSSL
    // Contexts go first, then the cipher, then the providers that implement it. The free calls
    // accept null, so this also holds when Blowfish was unavailable.
    EVP_CIPHER_CTX_free(g_encrypt);
    EVP_CIPHER_CTX_free(g_decrypt);
    EVP_CIPHER_free(g_blowfish);
    if (defaults)
        OSSL_PROVIDER_unload(defaults);
    if (legacy)
        OSSL_PROVIDER_unload(legacy);
#endif
    return 0;
}
