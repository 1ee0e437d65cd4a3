#pragma once

#include "framework/zunode.h"
#include "framework/zusingleton.h"
#include "framework/zuvaluecontainer.h"
#include "audio/driver/zusequenced.h"
#include "audio/zutransportattributes.h"

#include <QList>

#include <atomic>

class IZuTransportTask;
class QGuiValue;
class QTimerEvent;
class ZuClock;

// The process-wide transport: play, stop, record, wind, the position, the
// cycle between markers 1 and 2, four markers, tempo, time signature and the
// quantize grid. Every control is a named value; time comes from the owned
// clock and a 20 ms timer moves the displayed position. Stand-alone the
// timer rests while the transport stands and a tick changes nothing; every
// request and change wakes it.
class ZuTransport : public ZuSingleton<ZuTransport, ZuNode>, public ZuValueContainer
{
    Q_OBJECT

public:
    // Value ids.
    enum ValueId {
        PlayId = 1,
        StopId,
        RecordId,
        WindId,
        RewindId,
        SecondsId,
        PositionId,
        TimeId,
        CycleId,
        RtzId,
        Marker1Id,
        Marker2Id,
        Marker3Id,
        Marker4Id,
        GotoMarker1Id,
        GotoMarker2Id,
        GotoMarker3Id,
        GotoMarker4Id,
        TempoId,
        QuantizeId,
        QuantizeEnabledId,
        TimeSignatureNumeratorId,
        TimeSignatureDenominatorId,
        AutoScrollId,
        StationaryId,
        SyncToHostId,
        SendMtcId,
        LocateLastStartId,
    };
    static constexpr int kMarkerCount = ZuTransportAttributes::kMarkerCount;
    static constexpr int kTickMs = 20;
    // On the playback path seconds become frames as the integer part of
    // seconds x rate plus this.
    static constexpr double kFrameRounding = 0.4999999999;

    explicit ZuTransport(ZuNode* parent = nullptr);
    ~ZuTransport() override;

    // Followers, in registration order, not owned.
    bool addTask(IZuTransportTask* task);
    void removeTask(IZuTransportTask* task);

    // Takes ownership; null leaves the transport without a clock.
    void setClock(ZuClock* clock);
    ZuClock* clock() const;

    // Playback. A delay below 0 starts 0.1 s from now.
    void start(double delay = -1);
    virtual void stop();
    void stopAndRewind();
    // Stops first; the caller restarts playback when it wants it.
    void locate(double seconds, bool force = false);
    void setRecording(bool on);
    // Both are carried out on the next tick. Any thread.
    virtual void requestStop();
    virtual void requestLocate(double seconds);
    // Located and started on the next tick (host integration); below 0 only
    // started. Any thread.
    void setSyncPosition(double seconds);

    // The host's transport as one host block saw it.
    struct HostState
    {
        int numerator = 4;
        int denominator = 4;
        double tempo = 0.0;
        // The host's position in seconds and frames; seconds below 0: none.
        double seconds = -1.0;
        qint64 frames = 0;
        bool playing = false;
    };
    // Any thread (the plug-in audio driver's): the next tick makes the
    // transport follow it while "SyncToHost" is on: time signature, tempo,
    // start, and with a clock the position (a stop or locate when the host
    // stands, the clock's synchronisation while it plays). A newer state
    // replaces one not yet carried out.
    void requestHostState(const HostState& state);

    // Numbers below 1 are refused.
    void setTimeSignature(int numerator, int denominator);
    void setProjectEndTime(double seconds);

    // Offline rendering: the renderer moves the position block by block.
    void startAt(double seconds);
    void advance(double seconds);

    // Runs one timer step; the 20 ms timer calls it.
    void tick();
    // Whether the 20 ms timer runs; it rests while nothing moves.
    bool isTicking() const;

    // The keys held down, asked when a GotoMarker value is pressed (Shift
    // stores the position as the marker); null asks Qt.
    using ModifierQuery = Qt::KeyboardModifiers (*)();
    static void setModifierQuery(ModifierQuery query);

    // State. Whether playback runs may be asked from any thread.
    bool isRunning() const;
    // Whether any transport plays; any thread, also while transports go.
    static bool anyRunning();
    bool isOffline() const;
    bool isWinding() const;
    double position() const;
    double displayPosition() const;
    double projectEndTime() const;
    double tempo() const;
    double numerator() const;
    double denominator() const;
    // Marker 1 to 4.
    double marker(int number) const;

    // Musical time.
    double quarterNotesPerBar() const;
    double beatSeconds() const;
    double quantizeGrid() const;
    // Nearest grid point; unchanged when quantizing is off or the grid is not above 0.
    double quantizeTime(double seconds) const;
    qint64 samplePosition() const;
    // "0001.1.1" bars or "00:00:00:00" clock text.
    QString timeToText(double seconds, bool bars, bool shortForm, bool compact) const;

    // The transport's attributes on a media project's element.
    using Attributes = ZuTransportAttributes;
    // A document's attributes, read without changing the transport.
    Attributes readAttributes(const QDomElement& properties) const;
    void writeAttributes(QDomElement& properties, const Attributes& attributes);
    // The live values and position.
    Attributes attributes() const;
    // Sets the four values at once and keeps the rest for applyStoredState.
    void applyAttributes(const Attributes& attributes);

    // Persistence on the media project's element.
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;
    bool writeValues(QDomElement& element, QDomElement& properties) override;
    bool readValues(const QDomElement& element, const QDomElement& properties) override;
    // Applies what readProperties stored, when the project is realised.
    void applyStoredState();

    // Every condition of the transport's skin panel holds.
    bool checkCondition(const QString& condition) override;

signals:
    void projectEndTimeChanged();

public slots:
    void valueChanged(QGuiValue* value);
    void startAdjustTime(QGuiValue* v);
    void endAdjustTime(QGuiValue* v);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QGuiValue* value(ValueId id);
    double valueOf(ValueId id) const;
    // Sets one of the transport's own values without hearing it back.
    void setOwnValue(ValueId id, double x);
    void endWinding();
    void setTempo(double beatsPerMinute);
    void timeSignatureValuesChanged();
    void cycleUpdate();
    void wind(double step);
    void readClock();
    void followHost(const HostState& host);
    void updateDisplayValues();
    template <typename Call>
    void notifyTasks(Call call);
    // Starts the resting timer again. Any thread.
    void wakeTick();
    void resumeTick();
    // After a tick: the timer rests when nothing moves and nothing waits.
    void restWhenQuiet(int changes);
    bool requestsPending() const;

    double m_position = 0.0;
    // Requests of other threads, carried out by the tick.
    std::atomic<double> m_syncPosition{-1.0};
    std::atomic<double> m_pendingLocate{-1.0};
    std::atomic<bool> m_syncPending{false};
    std::atomic<bool> m_stopPending{false};
    std::atomic<bool> m_hostPending{false};
    ZuSequenced<HostState> m_hostState;
    double m_displayPosition = 0.0;
    double m_projectEndTime = 0.0;
    double m_adjustPosition = 0.0;
    double m_tempo = 120.0;
    double m_beatsPerSecond = 2.0;
    double m_quarterSeconds = 0.5;
    double m_numerator = 4.0;
    double m_denominator = 4.0;
    double m_markers[kMarkerCount] = {8.0, 16.0, 24.0, 32.0};
    double m_windStep = 0.0;
    double m_displayCountdown = 0.0;
    double m_cycleOffset = 0.0;
    double m_lastStart = 0.0;
    Attributes m_stored;
    qint64 m_milliseconds = 0;
    qint64 m_nextWindStep = 0;
    QList<IZuTransportTask*> m_tasks;
    ZuClock* m_clock = nullptr;
    int m_timerId = 0;
    // Values the transport set on its own since the count was read.
    int m_ownChanges = 0;
    // The timer rests; set on the GUI thread, cleared by whoever wakes it.
    std::atomic<bool> m_tickResting{false};
    // A host feeds its state every block: the timer never rests then.
    std::atomic<bool> m_hostFed{false};
    // Read by the audio engine; written through setRunning.
    std::atomic<bool> m_running{false};
    void setRunning(bool running);
    // The export mark; the mixer thread reads it.
    std::atomic<bool> m_offline{false};
    bool m_resumeAfterWind = false;
    bool m_winding = false;
    bool m_updatingTime = false;
    bool m_cycleArmed = false;
    bool m_locating = false;
    bool m_adjusting = false;
};
