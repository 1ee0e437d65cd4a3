#pragma once

#include "audio/files/zuaudiofile.h"
#include "audio/files/zuaudioformat.h"
#include "audio/files/zufile.h"

#include <QString>

// Writes planar float blocks into a new audio file of a stream format. Used
// by one thread at a time.
class ZuAudioEncoder
{
public:
    // By the path's suffix, either case: a WAV encoder for "wav", an AIFF
    // encoder for "aif"; null for any other suffix and for formats the
    // files cannot hold (codes other than 16, 24, 32-bit integer and float,
    // channels or rates out of range).
    static ZuAudioEncoder* create(const QString& path, const ZuAudioFormat& format, int blockFrames);

    virtual ~ZuAudioEncoder();

    ZuAudioEncoder(const ZuAudioEncoder&) = delete;
    ZuAudioEncoder& operator=(const ZuAudioEncoder&) = delete;

    // Opens the file (truncating it) when not open and writes the header
    // with the format's frame count; a file that cannot be opened or
    // described clears the ok flag.
    void begin();
    // finish, then closes the file; false when the file did not take all
    // of it (a full disk).
    bool close();

    // Writes the header at the file's start for the format's frames.
    virtual bool writeHeader();
    // Rewrites the header when its frame count is not the count written and
    // ends odd data with its pad byte.
    virtual bool finish();
    // Up to one block of frames: samples are limited to full scale in place;
    // the frames written.
    virtual unsigned write(float** channels, unsigned frames);
    // -1 base, 0 WAV, 1 AIFF.
    virtual int fileType() const;
    virtual void setSampleRate(double rate);
    virtual bool isOk() const;

    // Why writing the file failed, as the system said; empty while it did not.
    QString errorString() const;

    const ZuAudioFormat& format() const { return m_format; }
    qint64 framesWritten() const { return m_framesWritten; }
    QString path() const { return m_path; }

protected:
    ZuAudioEncoder(const QString& path, const ZuAudioFormat& format);

    // The header fields of the format for a frame count.
    ZuAudioFile::HeaderInfo headerInfo(qint64 frames) const;
    // Whether the container's sizes describe that many frames.
    virtual bool holdsFrames(qint64 frames) const;

    qint64 m_framesWritten = 0;
    ZuFile m_file;
    QString m_path;
    ZuAudioFormat m_format;
    bool m_ok = true;
    // Kept at close, which forgets the file's own error.
    QString m_closeError;
};
