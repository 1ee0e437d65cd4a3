/*
 * Moves audio from a decoder, or from a caller's buffers, into an encoder and puts a resampler
 * between them when the source and target rates differ. The constructors derive the target format
 * and create the encoder, start lets it begin, and prepare decides whether a resampler is needed.
 * Both convert and write then pass their blocks through writeConverted to writeFrames. The shared
 * flag m_ok is true only when an encoder exists, so methods that have tested it use the encoder
 * without a null check.
 */
#include "audio/files/zuaudiofileconverter.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/files/zuaudiodecoder.h"
#include "audio/files/zuaudioencoder.h"
#include "audio/files/zusrconvertbank.h"
#include "framework/zuapplication.h"

#include <QFileInfo>

#include <limits>
#include <vector>

namespace {

// Block size given to the decoder and encoder on creation, and the most frames writeFrames offers
// the encoder in one call.
constexpr int kConverterBlockFrames = 0x8000;
// Frames decoded per step of a file conversion.
constexpr int kConverterDecodeFrames = 2048;

// Whether two paths name the same existing file.
bool sameFile(const QString& a, const QString& b)
{
    // A missing file has an empty canonical path, so without the exists tests two different
    // missing files would count as the same one. Canonical paths also resolve symbolic links and
    // ".." parts.
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

} // namespace

ZuAudioFileConverter::ZuAudioFileConverter(ZuAudioSys* audioSystem, const QString& source, const QString& target,
                                           int sampleFormat, int bitRate, ZuApplication* application)
    : m_application(application)
{
    // Writing the target would truncate a source that is the same file.
    if (sameFile(source, target))
        return;
    m_decoder.reset(ZuAudioDecoder::create(source, kConverterBlockFrames));
    const ZuAudioFormat* sourceFormat = m_decoder ? m_decoder->open() : nullptr;
    if (!sourceFormat) {
        m_decoder.reset();
        return;
    }
    m_sourceFormat = *sourceFormat;
    // An audio system without a rate yet leaves the source's.
    const double systemRate = audioSystem ? audioSystem->sampleRate() : 0.0;
    makeTarget(m_sourceFormat, target, sampleFormat, bitRate, systemRate > 0.0 ? systemRate : m_sourceFormat.sampleRate);
    if (!m_encoder) {
        m_decoder.reset();
        return;
    }
    m_decoder->seekFrame(0);
    m_ok = true;
}

ZuAudioFileConverter::ZuAudioFileConverter(const ZuAudioFormat& source, const QString& target, int sampleFormat,
                                           int bitRate, ZuApplication* application)
    : m_sourceFormat(source)
    , m_application(application)
{
    makeTarget(m_sourceFormat, target, sampleFormat, bitRate, m_sourceFormat.sampleRate);
    m_ok = m_encoder != nullptr;
}

ZuAudioFileConverter::~ZuAudioFileConverter()
{
    close();
}

void ZuAudioFileConverter::makeTarget(const ZuAudioFormat& source, const QString& target, int sampleFormat,
                                      int bitRate, double targetRate)
{
    ZuAudioFormat format = source;
    format.setSampleRate(targetRate);
    if (sampleFormat != -1)
        format.setSampleFormat(sampleFormat);
    // Stored last, since the setters above may recompute the bit rate and would replace a given
    // one.
    if (bitRate != -1)
        format.bitRate = bitRate;
    m_encoder.reset(ZuAudioEncoder::create(target, format, kConverterBlockFrames));
}

const ZuAudioFormat* ZuAudioFileConverter::targetFormat() const
{
    return m_encoder ? &m_encoder->format() : nullptr;
}

void ZuAudioFileConverter::setSampleRate(double rate)
{
    if (m_encoder)
        m_encoder->setSampleRate(rate);
}

void ZuAudioFileConverter::start()
{
    if (!m_encoder)
        return;
    m_encoder->begin();
    // Replaces the constructor's verdict: from here on m_ok tells whether the encoder began well
    // and, with a decoder, whether that is still in order.
    m_ok = m_encoder->isOk();
    if (m_decoder)
        m_ok = m_ok && m_decoder->isOk();
}

bool ZuAudioFileConverter::prepare()
{
    if (!m_ok)
        return false;
    // A resampler from an earlier run is dropped first, because writeConverted takes a null m_bank
    // to mean equal rates.
    m_bank.reset();
    const ZuAudioFormat& target = m_encoder->format();
    if (target.sampleRate == m_sourceFormat.sampleRate)
        return true;
    // The ratio is source frames per target frame: 96000 to 48000 gives 2.0, 24000 to 48000 gives
    // 0.5.
    m_bank = std::make_unique<ZuSRConvertBank>(target.channels, float(m_sourceFormat.sampleRate / target.sampleRate));
    if (m_bank->isValid())
        return true;
    m_bank.reset();
    return false;
}

bool ZuAudioFileConverter::convert()
{
    if (!m_ok || !m_decoder || !prepare())
        return false;
    const int channels = m_encoder->format().channels;
    std::vector<std::vector<float>> buffers(static_cast<size_t>(channels),
                                            std::vector<float>(static_cast<size_t>(kConverterDecodeFrames)));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());
    bool ok = true;
    for (;;) {
        // A short read ends the loop: 5000 frames arrive as 2048, 2048 and 904. A source of
        // exactly 4096 frames takes a third read that yields 0 and is not written.
        const unsigned frames = m_decoder->read(pointers.data(), kConverterDecodeFrames);
        if (frames > 0 && !writeConverted(pointers.data(), frames))
            ok = false;
        if (m_application)
            m_application->progress(m_decoder->progress(), QString());
        if (!ok || frames < unsigned(kConverterDecodeFrames))
            break;
    }
    m_bank.reset();
    // A read that stopped early is no complete conversion.
    return ok && m_decoder->currentFrame() == m_sourceFormat.frames;
}

bool ZuAudioFileConverter::write(float** channels, unsigned frames)
{
    return m_ok && channels && writeConverted(channels, frames);
}

void ZuAudioFileConverter::releaseResampler()
{
    m_bank.reset();
}

bool ZuAudioFileConverter::close()
{
    // Having no encoder counts as success, since there is no target to finish.
    return !m_encoder || m_encoder->close();
}

QString ZuAudioFileConverter::errorString() const
{
    return m_encoder ? m_encoder->errorString() : QString();
}

bool ZuAudioFileConverter::writeConverted(float** channels, unsigned frames)
{
    if (!m_bank)
        return writeFrames(channels, frames);
    // Never an empty block: the resampler would drain its last samples.
    if (frames == 0)
        return true;
    // process takes an int, so a larger block is cut to what fits and the comparison at the end
    // reports the loss as false.
    const int count = int(qMin<unsigned>(frames, unsigned(std::numeric_limits<int>::max())));
    int full = 0;
    do {
        int produced = 0;
        // The same input is passed again while process returns nonzero; the output of each round
        // is written before the next call can replace it.
        full = m_bank->process(channels, count, &produced);
        if (!writeFrames(m_bank->buffers(), produced))
            return false;
    } while (full);
    return count == int(frames);
}

bool ZuAudioFileConverter::writeFrames(float* const* channels, qint64 frames)
{
    const int channelCount = m_encoder->format().channels;
    // Copies of the channel pointers advance, so the caller's array stays as it was. 70000 frames
    // go out as 32768, 32768 and 4464; when the encoder takes fewer than offered, the next round
    // resumes right after those.
    std::vector<float*> cursors(channels, channels + channelCount);
    for (qint64 done = 0; done < frames;) {
        const unsigned written = m_encoder->write(cursors.data(), unsigned(qMin<qint64>(frames - done, kConverterBlockFrames)));
        // Without this exit an encoder that takes nothing would keep the loop running forever.
        if (written == 0)
            return false;
        for (float*& cursor : cursors)
            cursor += written;
        done += written;
    }
    return true;
}
