#pragma once

#include "audio/files/zufile.h"

#include <mutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class ZuAudioFile;
class ZuAudioImageFileThread;

// The peak file of an audio file ("PIFF"): for every 256 frames the largest
// positive and the largest negative sample of each channel as one byte each
// (255 is full scale), after a 64-byte big-endian header. It checks whether
// the file on disk still fits the audio, rebuilds it on a thread of its own
// when not, and answers peak columns for a zoom level.
//
// Peak columns: one byte array per channel, in channel order; for each
// pixel column the maximum byte, then the minimum byte (a positive
// magnitude). The same order is drawn by drawPeakWaveform.
//
// Any thread may ask for peaks; the audio file's format is taken on the
// audio file's own thread.
class ZuAudioImageFile : public ZuFile
{
    Q_OBJECT

public:
    static constexpr int kHeaderSize = 64;
    static constexpr int kHeaderFields = 15;
    static constexpr qint32 kVersion = 100;
    static constexpr qint32 kBlockFrames = 256;
    static constexpr qint32 kCompleteMark = -1;
    // Frames the builder reads and reduces at a time.
    static constexpr qint64 kBuildChunkFrames = 16384;
    // Pause of the builder after each chunk, leaving the disk to others.
    static constexpr int kDefaultBuildPauseMs = 20;

    // The header in the machine's byte order; big-endian on disk.
    struct Header
    {
        char magic[4];
        qint32 version;
        qint32 headerSize;
        qint32 channels;
        quint32 frames; // low 32 bits of the frame count
        qint32 blockFrames;
        qint32 completeMark;
        qint32 reserved[kHeaderFields - 6];
    };
    static_assert(sizeof(Header) == kHeaderSize, "the peak header is 64 bytes");

    // "PIFF", version, header size, 1 channel, no frames, 256 frames a block,
    // complete.
    static Header makePeakHeader();
    // The reading rules; allowEmpty accepts no frames and any complete mark.
    static bool checkPeakHeader(const Header& header, bool allowEmpty);
    // Reverses the byte order of the fields after the magic.
    static void swapPeakHeader(Header& header);
    // Bytes of a peak file that the readers need: header and whole blocks.
    static qint64 requiredFileSize(qint64 frames, int channels);
    // A magnitude as a drawn peak byte: 255 per full scale, louder samples
    // limited, nothing below 0.
    static char magnitudeByte(float magnitude);

    // Pause of every builder after each chunk (tests and benchmarks use 0).
    static void setBuildPauseMs(int ms);
    static int buildPauseMs();
    struct ReaderReleaser
    {
        void operator()(ZuAudioFile* file) const;
    };
    using ReaderPtr = std::unique_ptr<ZuAudioFile, ReaderReleaser>;
    // A reader of the audio file at a path for the calling thread, kept out
    // of the media pool, open with a usable header; null otherwise.
    static ReaderPtr openAudioReader(const QString& path);

    // Names the peak file and builds it when the one on disk does not fit.
    explicit ZuAudioImageFile(ZuAudioFile* audioFile);
    // Stops and joins the builder; its unfinished file is not kept.
    ~ZuAudioImageFile() override;

    // The audio file (not owned).
    virtual ZuAudioFile* audioFile() const;
    // Whether the peak file on disk is complete and fits the audio. A
    // missing, damaged or stale file is rebuilt once per audio length.
    virtual bool isReady();
    // Whether a builder of this peak file's path runs (this object's or another's).
    virtual bool isBuilding() const;
    // Fills count columns from the time start at pixelsPerSecond. The
    // caller's arrays hold peakChannels channels of peakColumns columns;
    // requests that do not fit them are refused. Columns past the data keep
    // what they held. False while the peak file is not ready.
    virtual bool readPeaks(double start, double pixelsPerSecond, int count, char** peaks, int peakChannels,
                           int peakColumns);
    // Beside the audio file: its whole name plus ".peak"; in the user's cache
    // folder when the audio's folder is not writable. False without a usable audio file.
    virtual bool setPeakFileName();
    // Where the peak file of an audio file may lie: beside it, and in the
    // user's cache folder.
    static QStringList peakFilePaths(const QString& audioPath);
    // Starts a new build of the peak file (keeping one that runs).
    virtual bool build();
    // Like readPeaks, straight from the audio (fine zoom levels).
    virtual bool computePeaks(double start, double pixelsPerSecond, int count, char** peaks, int peakChannels,
                              int peakColumns);

private:
    enum class State { Ready, Waiting, NeedsBuild };

    // Format of the audio file, taken on its own thread.
    struct AudioShape
    {
        QString path;
        double rate = 0.0;
        qint64 frames = 0;
        int channels = 0;
        bool valid = false;
        bool operator==(const AudioShape& o) const
        {
            return path == o.path && frames == o.frames && channels == o.channels && rate == o.rate
                && valid == o.valid;
        }
    };

    // The peak file's place in the user's cache folder; empty without one.
    static QString cachedPeakFilePath(const QString& audioPath);
    // The caller holds the mutex.
    void takeAudioShape();
    bool peakFileNameLocked();
    State stateLocked();
    bool buildLocked();
    bool builderRunningLocked() const;
    bool requestFits(double start, double pixelsPerSecond, int count, char** peaks, int peakChannels,
                     int peakColumns) const;

    // Guards the peak path that isBuilding reads, so that it never waits
    // for a reader holding the main mutex.
    mutable std::mutex m_pathMutex;
    QString m_peakPath;
    mutable std::mutex m_mutex;
    ZuAudioFile* m_audioFile = nullptr;
    AudioShape m_shape;
    Header m_header;
    ZuAudioImageFileThread* m_thread = nullptr;
    // The shape for which a build was last started; a build that left no
    // fitting file is not repeated for it.
    AudioShape m_builtFor;
    bool m_attempted = false;
    bool m_ready = false;
};
