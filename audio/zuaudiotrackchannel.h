#pragma once

#include "audio/izutransporttask.h"
#include "audio/zuaudiochannel.h"
#include "framework/izucolorhandler.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

#include <atomic>
#include <mutex>
#include <vector>

class IZuAudioTrack;
class ZuAudioProcess;
class ZuTransport;
class ZuWaveFile;

// The mixer strip of an audio track. Its sources are the track's player and,
// while the track is armed, an input bus. While the transport records, the
// audio thread copies each input block into a record ring; the mixer thread
// writes the ring to a 16-bit WAV take in chunks, keeps its header up to
// date and builds live peaks for the track lane; stopping writes the rest
// and hands the take to the track.
class ZuAudioTrackChannel : public ZuAudioChannel, public IZuTransportTask, public IZuColorHandler
{
    Q_OBJECT

public:
    // Value ids added to the strip's.
    enum TrackValueId {
        RecordId = 8,
        MonitorId = 9,
        InputId = 10,
    };

    // The mixer thread writes the ring in chunks of this many frames.
    static constexpr int kDrainChunkFrames = 8192;
    // The ring holds at least this long at the take's rate, and never
    // fewer than four chunks.
    static constexpr double kRingSeconds = 4.0;
    // Frames per pair of live peak bytes.
    static constexpr int kPeakGroupFrames = 256;
    // Peak groups between two notices to the track.
    static constexpr int kPeakGroupsPerNotice = 10;
    // The mixer thread brings the take's header up to date at least this
    // often, in seconds of audio.
    static constexpr double kHeaderUpdateSeconds = 1.0;
    // recordStart before the first recorded block.
    static constexpr qint64 kUnknownStart = -10000;

    explicit ZuAudioTrackChannel(ZuObject* owner = nullptr);
    // Closes a running take (no clip), leaves the mixer, the transport and
    // "Stereo Out", and deletes the player.
    ~ZuAudioTrackChannel() override;

    // The player: owned; becomes the source on port 0 unless monitoring.
    void setTrackPlayer(ZuAudioProcess* player);
    ZuAudioProcess* trackPlayer() const { return m_trackPlayer; }
    // The player's track, or null.
    IZuAudioTrack* track() const;

    // The input bus heard while armed and recorded while the transport
    // records. The name ("<device>: <bus>") outlives the source.
    void setInputSource(ZuAudioProcess* source);
    ZuAudioProcess* inputSource() const { return m_inputSource; }
    QString inputSourceName() const { return m_inputSourceName; }
    // Finds the input again by its name.
    void reconnectInput();
    // Lets the user pick the input from the registry's menu.
    void chooseInput();

    // First call only: joins the mixer (listed once, feeding "Stereo Out"),
    // the transport's tasks and the mixer's idle clients.
    void attach() override;
    // Ends a take and leaves all of them again; attach may run again.
    void detach();
    bool isAttached() const { return m_attached; }

    // Starts or ends a take after the arming and the transport.
    void updateRecordState();
    // The input is a source while armed, else the player.
    void routeSources();

    // Recording, as the track's lane reads it (GUI thread).
    bool isRecording() const { return m_recording.load(); }
    // Where the take starts, in transport seconds; -1 while unknown.
    double recordStartSeconds() const;
    // Seconds of the take so far; -1 when not recording.
    double recordedSeconds() const;
    // One array per recorded channel, two bytes per 256 frames of the take;
    // read it holding peakMutex.
    std::mutex& peakMutex() const { return m_peakMutex; }
    const QList<QByteArray>& livePeaks() const { return m_livePeaks; }
    // Frames of the take the ring had no room for.
    qint64 overrunFrames() const { return m_overrunFrames.load(); }

    // Audio thread: mixes the sources and, while recording, copies the
    // input's block into the ring.
    bool mixSources() override;
    // Mixer thread: writes every full chunk of the ring, then refills the
    // player.
    void idleWork() override;
    // GUI thread: also tells the track of the live peaks written since.
    void meterTick(float falloff) override;

    // The source interface: an added source becomes the player; a source
    // that goes away is forgotten.
    void addSource(ZuAudioProcess* source, bool adoptBusType = false, int port = 0) override;
    void disconnectSource(ZuAudioProcess* source) override;
    // Also finds the input again after a driver change.
    void audioSettingsChanged() override;

    // Panels: "audioTrackChannel", and "audioTrackChannelAccess" for a user
    // who may edit the track.
    bool checkCondition(const QString& condition) override;
    IZuColorHandler* colorHandler() override;

    // IZuColorHandler: the track's colour.
    QColor color() const override;
    void setColor(const QColor& color) override;
    bool canEditColor() const override;

    // IZuTransportTask: every notice may start or end a take.
    void transportStarted() override;
    void transportStopped() override;
    void recordChanged(bool on) override;
    void positionChanged(double seconds) override;

    // Node: the player and the track follow the name and the selection;
    // "InputSource" persists.
    void setName(const QString& name) override;
    void setSelected(bool selected) override;
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

public slots:
    void valueChanged(QGuiValue* value) override;

private:
    // Starts a take; without one the status line says why (a take that
    // cannot start would otherwise look like one that runs).
    void startRecording();
    // Why no take starts, or empty when it started.
    QString beginTake();
    // Ends the take: the flag first, then the audio thread leaves its block,
    // then a running drain ends, then the rest of the ring is written. A take
    // with frames becomes a clip when asked; one without leaves no file.
    void endTake(bool addClip);
    void stopRecording() { endTake(true); }
    // GUI thread, under the idle mutex.
    void prepareRecordRing(int channels, double rate);
    void freeRecordRing();
    void resetLivePeaks(int channels);
    // Audio thread.
    void captureInput();
    // Under the idle mutex: full chunks (mixer thread), or the rest (stop).
    void drainRing();
    void flushRing();
    void writeTakeFrames(qint64 index, qint64 count);
    // Mixer thread: the header's sizes follow the frames written.
    void updateTakeHeader();
    // Mixer thread.
    void addLivePeaks(qint64 index, qint64 count);
    void addRecordedClip(const QString& path, qint64 frames, qint64 start);
    void renameTrack(const QString& name);
    // Drops the player from the sources; releases it unless it is leaving.
    void replaceTrackPlayer(ZuAudioProcess* player, bool releaseOld);
    void showInputState();

    QGuiValue* m_record = nullptr;
    QGuiValue* m_monitor = nullptr;
    QGuiValue* m_input = nullptr;
    QPointer<ZuAudioProcess> m_trackPlayer;
    QPointer<ZuAudioProcess> m_inputSource;
    QString m_inputSourceName;
    ZuTransport* m_transport = nullptr;

    // What the audio thread reads; changed under the process lock.
    std::atomic<ZuAudioProcess*> m_renderInput{nullptr};
    std::atomic<ZuAudioProcess*> m_renderPlayer{nullptr};
    std::atomic<bool> m_recording{false};
    std::atomic<qint64> m_recordStart{kUnknownStart};
    qint64 m_latencyFrames = 0;

    // The record ring. Positions count frames since the take began: the
    // audio thread publishes the write position, the writer the read
    // position, each with release, and each reads the other's with acquire.
    std::vector<std::vector<float>> m_ring;
    std::vector<float*> m_scratch;
    qint64 m_ringFrames = 0;
    int m_ringChannels = 0;
    std::atomic<qint64> m_writePosition{0};
    std::atomic<qint64> m_readPosition{0};
    std::atomic<qint64> m_overrunFrames{0};

    // The take and the player's refill, guarded by the idle mutex, which
    // the mixer thread holds through its pass (after the mixer mutex).
    std::mutex m_idleMutex;
    ZuWaveFile* m_takeFile = nullptr;
    ZuAudioProcess* m_idlePlayer = nullptr;
    qint64 m_framesWritten = 0;
    // Frames the take's header counted at its last update.
    qint64 m_headerFrames = 0;
    bool m_takeWriteFailed = false;
    double m_takeRate = 0.0;

    // Live peaks of the take, guarded by the peak mutex.
    mutable std::mutex m_peakMutex;
    QList<QByteArray> m_livePeaks;
    QVector<float> m_peakMin;
    QVector<float> m_peakMax;
    int m_peakFrameCount = 0;
    int m_peakGroups = 0;
    // Notices for the track, taken up by the meter tick.
    std::atomic<int> m_peakNotices{0};

    bool m_attached = false;
    bool m_selectingTrack = false;
    // Set while the "Input" button is shown the input's state, so that the
    // change does not open the choice again.
    bool m_showingInput = false;
    // What the status line was told when no take could start.
    QString m_noTakeText;
};
