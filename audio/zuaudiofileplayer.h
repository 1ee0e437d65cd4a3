#pragma once

#include "audio/zuaudiofilereader.h"
#include "audio/zuaudiovaluecontainer.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class QTimerEvent;
class QWidget;
class ZuAudioBuffer;
class ZuAudioFile;

// Plays one ".wav" or ".aif" file for preview, at the audio system's rate and
// independently of the transport, and offers the files of a browsed folder
// as the menu of "AudioFiles".
//
// The file is read ahead into a ring of about two seconds on the mixer
// thread (the mixer's idle pass, every 35 ms, reaches idleWork); process
// only copies the block out of that ring. The ring and the play buffer are
// sized on the GUI thread; a locate, a new file or new audio settings
// rebuild them there with the player's mutex held and the process locked.
class ZuAudioFilePlayer : public ZuAudioValueContainer
{
    Q_OBJECT

public:
    enum ValueId {
        PlayId = 1,
        LocateId,
        LoopId,
        AutoPlayId,
        AudioFilesId,
    };
    static constexpr int kContainerNumber = 1001;
    static constexpr int kTimerMs = 111;
    static constexpr int kLocateUpdateMs = 500;
    static constexpr double kReadAheadSeconds = 2.0;

    // Makes the browser window of a folder for a player; handed in at
    // start-up by the layer that owns the views. Null: no browser.
    using BrowserFactory = std::function<QWidget*(const QString& folder, QWidget* parent, ZuAudioFilePlayer* player)>;
    static void setBrowserFactory(BrowserFactory factory);

    ZuAudioFilePlayer();
    // Writes the folder back to "audioFileBrowser/root".
    ~ZuAudioFilePlayer() override;

    // The browsed folder; its audio files become the menu of "AudioFiles".
    void setFolder(const QString& folder);
    QString folder() const;
    // Loads a file (an empty path unloads); the same file again does nothing.
    void setAudioFile(const QString& path);
    // The loaded file, or null.
    ZuAudioFile* audioFile() const;
    // Seconds: the file's length, and the play position.
    double duration() const;
    double position() const;
    // Profile views rewind the preview when it stops.
    void setRewindOnStop(bool rewind);
    bool rewindOnStop() const;

    // Creates the browser window once and shows it.
    void openPanel() override;
    QWidget* browser() const;

    // Audio thread: the next block from the read-ahead.
    bool process() override;
    // Mixer thread: refills the read-ahead.
    void idleWork() override;
    void fillReadAhead();
    // Frames the read-ahead holds past the play position.
    qint64 readAheadFrames() const;
    qint64 readAheadCapacity() const;

    // GUI thread: new block size or rate rebuild the ring and play buffer.
    void blockSizeChanged() override;
    void sampleRateChanged() override;

signals:
    void audioFileChanged();
    void located();

public slots:
    void valueChanged(QGuiValue* value) override;

protected:
    // The coarse 111 ms timer: end of playback and the "Locate" display.
    // It runs while the preview plays and rests otherwise.
    void timerEvent(QTimerEvent* event) override;

private:
    QGuiValue* value(ValueId id);
    // The timer and the mixer's idle pass run again.
    void wakeUp();
    // GUI thread, with m_mutex held and the process locked: ring and play
    // buffer for the loaded file, refilled from the given file frame.
    void prepare(qint64 fromFrame);
    void restartReadAhead(qint64 fromFrame);
    void freeRing();
    void updateLocate();
    void registerWithMixer();

    ZuAudioFileReader m_reader;
    QString m_folder;
    // Play position in frames at the audio system's rate.
    std::atomic<qint64> m_position{0};
    QPointer<ZuAudioFile> m_audioFile;
    QPointer<QWidget> m_browser;
    ZuAudioBuffer* m_playBuffer = nullptr;
    int m_lastLocateUpdate = 0;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_endReached{false};
    std::atomic<bool> m_loop{false};
    bool m_locateGuard = false;
    bool m_rewindOnStop = false;
    int m_timerId = 0;

    // Guards the file, the reader and the filler's side of the ring against
    // the GUI thread; the audio thread never takes it. Taken after the
    // mixer's mutex and before the process lock.
    std::mutex m_mutex;
    // The ring: planar, m_ringFrames frames per file channel. Frames are
    // counted as a stream from the last restart: the filler publishes the
    // end of what it wrote, the audio thread the end of what it read.
    std::vector<std::vector<float>> m_ring;
    std::vector<float*> m_ringPointers;
    qint64 m_ringFrames = 0;
    std::atomic<qint64> m_writeFrame{0};
    std::atomic<qint64> m_readFrame{0};
    // Stream frame where a file read failed, -1 for none; the audio thread
    // asks the filler to go on from the file's start through the request.
    std::atomic<qint64> m_failedAt{-1};
    std::atomic<bool> m_restartRequested{false};
    // Filler only: the file frame of the next stream frame.
    qint64 m_fillFile = 0;
    // Set with the ring: frames of the file at the rate, and the rate.
    qint64 m_totalFrames = 0;
    double m_rate = 0.0;
    bool m_ready = false;
};
