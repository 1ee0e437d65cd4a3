#pragma once

#include "audio/zufile.h"

class ZuMediaImage;

// Base of every media file object. A new object registers itself with the
// process-wide media pool, which then follows its destruction.
class ZuMediaFile : public ZuFile
{
    Q_OBJECT

public:
    // Media types of files.
    static constexpr int kAudio = 1;
    static constexpr int kMidi = 2;

    ZuMediaFile(const QString& fileName, int mediaType, ZuObject* owner);

    // Opens and reads the file once; false when it cannot be read.
    virtual bool load();
    // Length in seconds; 0 for a file that knows none.
    virtual double length() const;
    // The file's waveform overview image, or null.
    virtual ZuMediaImage* overviewImage();

    int mediaType() const { return m_mediaType; }
    void setMediaType(int mediaType) { m_mediaType = mediaType; }

private:
    int m_mediaType = 0;
};
