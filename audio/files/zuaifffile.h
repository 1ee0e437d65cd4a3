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

    // The header reader on any file open for reading (with swapBytes set):
    // false unless it is an AIFF or AIFF-C file of a usable format.
    static bool readHeaderOf(ZuFile& file, HeaderInfo& header);
    // Writes the header fields for the header's frames at the file's start:
    // AIFF-C "fl32" for float samples, AIFF otherwise. Needs swapBytes.
    static bool writeHeaderTo(ZuFile& file, const HeaderInfo& header);
    // Where that header puts the first frame.
    static qint64 dataStartOf(const HeaderInfo& header);
    // Whether the sizes of that header describe its frames.
    static bool holdsFrames(const HeaderInfo& header);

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
    static bool readFormat(ZuFile& file, quint32 size, bool compressed, Format& format);
    static qint64 formSize(bool floatSamples, qint64 dataSize);
};
