#pragma once

#include "audio/files/zuaudioformat.h"
#include "audio/files/zufile.h"

#include <QString>

#include <memory>

// Reads an audio file block by block into planar float buffers. Used by one
// thread at a time.
class ZuAudioDecoder
{
public:
    // By the path's suffix, either case: a WAV decoder for "wav", an AIFF
    // decoder for "aif", null for anything else.
    static ZuAudioDecoder* create(const QString& path, int blockFrames);

    virtual ~ZuAudioDecoder();

    ZuAudioDecoder(const ZuAudioDecoder&) = delete;
    ZuAudioDecoder& operator=(const ZuAudioDecoder&) = delete;

    // Opens the file for reading when needed and reads its header: the
    // format, or null when the file is not one this decoder reads.
    virtual const ZuAudioFormat* open();
    // Reads the header once; with force again from the file, updating the
    // format in place, or dropping it when the header is no longer readable.
    virtual bool readHeader(bool force);
    // Moves to a frame (limited to the data): the frame reached; 0 without a header.
    virtual qint64 seekFrame(qint64 frame);
    // Up to frames frames (0: one block; never more than a block, never
    // past the data) into the channel buffers from index 0: the frames read.
    virtual unsigned read(float** channels, unsigned frames);
    // How far the reading has come, 0 to 1.
    virtual double progress();
    virtual bool isOk() const;

    const ZuAudioFormat* format() const { return m_format.get(); }
    qint64 currentFrame() const { return m_currentFrame; }
    QString path() const { return m_path; }

protected:
    explicit ZuAudioDecoder(const QString& path);

    ZuFile m_file;
    QString m_path;
    std::unique_ptr<ZuAudioFormat> m_format;
    qint64 m_currentFrame = 0;
    bool m_ok = true;
};
