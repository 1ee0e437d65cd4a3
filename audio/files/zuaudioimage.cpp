/*
 * Connects an audio file's overview image with its peak file: the constructor creates the peak
 * file, readPeaks and isBusy forward to it, and makeSection builds sections for the same audio
 * file.
 */
#include "audio/files/zuaudioimage.h"

#include "audio/files/zuaudiofile.h"
#include "audio/files/zuaudioimagefile.h"
#include "audio/files/zuaudioimagesection.h"

ZuAudioImage::ZuAudioImage(QObject* audioFile)
    : ZuMediaImage(audioFile)
{
    // For an object of another class m_peakFile stays null, and readPeaks and isBusy then answer
    // false.
    if (auto* file = qobject_cast<ZuAudioFile*>(audioFile))
        m_peakFile = new ZuAudioImageFile(file);
}

ZuAudioImage::~ZuAudioImage()
{
    // The sections' threads read the peak file.
    deleteSections();
    if (m_peakFile)
        m_peakFile->release();
}

bool ZuAudioImage::isBusy() const
{
    return m_peakFile && m_peakFile->isBuilding();
}

bool ZuAudioImage::readPeaks(double start, double pixelsPerSecond, int count, char** peaks, int peakChannels,
                             int peakColumns)
{
    return m_peakFile && m_peakFile->readPeaks(start, pixelsPerSecond, count, peaks, peakChannels, peakColumns);
}

ZuMediaImageSection* ZuAudioImage::makeSection(double start, double length, double pixelsPerSecond, double height,
                                               const QColor& color)
{
    auto* file = qobject_cast<ZuAudioFile*>(mediaFile());
    // No file, or one whose media type is not audio, gets no section.
    if (!file || file->mediaType() != ZuMediaFile::kAudio)
        return nullptr;
    return new ZuAudioImageSection(this, file, file->channels(), start, length, pixelsPerSecond, height, color);
}
