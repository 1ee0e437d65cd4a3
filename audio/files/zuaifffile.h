#pragma once

#include "audio/files/zuaudiofile.h"

// AIFF and AIFF-C file: big-endian header; samples big-endian unless an
// AIFF-C file declares "sowt"; 8-bit samples are signed. 32-bit audio is
// written as AIFF-C "fl32", everything else as AIFF. Keeps no extra chunks.
class ZuAIFFFile : public ZuAudioFile
{
    Q_OBJECT

public:
    ZuAIFFFile(const QString& fileName, ZuObject* owner);
    ~ZuAIFFFile() override;

    bool writeHeader() override;
    QString suffix() const override;
    void readHeader() override;

protected:
    bool canHoldFrames(qint64 frames) const override;

private:
    // Format of a "COMM" chunk that the reader accepted.
    struct Format
    {
        double rate = 0.0;
        int channels = 0;
        int bits = 0;
        quint32 frames = 0;
        bool floatSamples = false;
        bool bigEndian = true;
    };
    bool readFormat(quint32 size, bool compressed, Format& format);
    qint64 formSize(qint64 dataSize) const;
};
