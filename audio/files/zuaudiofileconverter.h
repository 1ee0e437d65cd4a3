#pragma once

#include "audio/files/zuaudioformat.h"

#include <QString>

#include <memory>

class ZuApplication;
class ZuAudioDecoder;
class ZuAudioEncoder;
class ZuAudioSys;
class ZuSRConvertBank;

// Converts one audio file into another, or audio a caller supplies into a
// file, resampling linearly when the rates differ. Built, fed and destroyed
// by one caller on one thread.
//
// File to file: construct, start, check targetFormat, convert.
// Caller-fed: construct, setSampleRate, start, prepare, write per block,
// releaseResampler.
class ZuAudioFileConverter
{
public:
    // Conversion of the source file into the target at the audio system's
    // rate (the source's rate without an audio system or its rate); sampleFormat and
    // bitRate -1 keep the source's.
    ZuAudioFileConverter(ZuAudioSys* audioSystem, const QString& source, const QString& target, int sampleFormat,
                         int bitRate, ZuApplication* application);
    // Conversion of audio in the source format that the caller writes.
    ZuAudioFileConverter(const ZuAudioFormat& source, const QString& target, int sampleFormat, int bitRate,
                         ZuApplication* application);
    // Closes the target as close does.
    ~ZuAudioFileConverter();

    ZuAudioFileConverter(const ZuAudioFileConverter&) = delete;
    ZuAudioFileConverter& operator=(const ZuAudioFileConverter&) = delete;

    // The target's format; null when the source could not be decoded or the
    // target not created.
    const ZuAudioFormat* targetFormat() const;
    bool isOk() const { return m_ok; }

    // The target's rate (caller-fed).
    void setSampleRate(double rate);
    // Creates the target file and writes its first header.
    void start();
    // Caller-fed: makes the resampler when the rates differ.
    bool prepare();
    // File to file: the whole source; false when anything could not be
    // read or written.
    bool convert();
    // Caller-fed: one block of source frames; false when not all of it
    // reached the target.
    bool write(float** channels, unsigned frames);
    void releaseResampler();
    // Finishes the target's header and closes it; false when the target
    // did not take all of it.
    bool close();
    // Why the target did not take it, as the system said; empty otherwise.
    QString errorString() const;

private:
    // The target's frames of a block: through the resampler or straight.
    bool writeConverted(float** channels, unsigned frames);
    bool writeFrames(float* const* channels, qint64 frames);
    void makeTarget(const ZuAudioFormat& source, const QString& target, int sampleFormat, int bitRate,
                    double targetRate);

    std::unique_ptr<ZuAudioEncoder> m_encoder;
    std::unique_ptr<ZuAudioDecoder> m_decoder;
    ZuAudioFormat m_sourceFormat;
    std::unique_ptr<ZuSRConvertBank> m_bank;
    bool m_ok = false;
    ZuApplication* m_application;
};
