#pragma once

#include "audio/files/zufile.h"

class ZuMediaImage;

// Base of every media file object. A new object registers itself with the
// process-wide media pool, which then follows its destruction.
class ZuMediaFile : public ZuFile
{
    Q_OBJECT

public:
    // Media types of files and clips; only audio and MIDI have file objects.
    static constexpr int kAudio = 1;
    static constexpr int kMidi = 2;
    static constexpr int kVideo = 3;
    static constexpr int kInstrument = 4;

    ZuMediaFile(const QString& fileName, int mediaType, ZuObject* owner);

    // Opens and reads the file; false when it cannot be read.
    virtual bool load();
    // Whether the file's contents were read and are usable.
    virtual bool isValid();

    virtual int mediaType() const { return m_mediaType; }
    virtual void setMediaType(int mediaType) { m_mediaType = mediaType; }

    // Length in seconds; 0 for a file that knows none.
    virtual double length() const;
    // Size of the file on disk in bytes.
    virtual qint64 fileSize() const;

    // The file's waveform overview image, or null.
    virtual ZuMediaImage* overviewImage();
    // The image through which views draw the file: its overview image.
    virtual ZuMediaImage* mediaImage();

private:
    int m_mediaType = 0;
};
