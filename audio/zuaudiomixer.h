#pragma once

#include "audio/driver/iaudionotifyreceiver.h"
#include "audio/iaudiomixer.h"
#include "framework/zuobject.h"
#include "framework/zuobjecttimer.h"
#include "framework/zusingleton.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

class QSocketNotifier;
class QTimer;
class ZuAudioChannel;
class ZuAudioProcess;
class ZuBus;
class ZuTransport;

// Process-wide mixer: the list of mixer channels, the default input channel
// and the default output "Stereo Out" with the buses they connect to. Its
// thread gives the idle clients their non-real-time step every 35 ms; on
// the GUI thread its meter tick lets the channels' meters fall every 50 ms.
// While the transport's export mark is set the offline export runs the idle
// pass instead of the thread. The audio thread never enters the mixer.
// Both timers rest while nothing moves: the meter tick once every meter
// shows 0, until the render raises a peak; the idle pass once the
// transport has stood for a while, until a transport change, a new play
// list or a new idle client wakes it.
class ZuAudioMixer : public QThread,
                     public ZuObjectTimer,
                     public IAudioMixer,
                     public IAudioNotifyReceiver,
                     public ZuSingleton<ZuAudioMixer, ZuObject>
{
    Q_OBJECT

public:
    static constexpr int kIdleIntervalMs = 35;
    static constexpr int kMeterIntervalMs = 50;
    static constexpr double kMeterFalloff = 0.04;
    // Passes of a standing transport before the idle pass rests: time to
    // fill the read-ahead after a locate and to write a take's rest.
    static constexpr int kQuietPassesBeforeRest = 30;

    explicit ZuAudioMixer(ZuObject* owner);
    // Stops the timers and waits, without a limit, for a running pass to
    // end before anything is freed.
    ~ZuAudioMixer() override;

    // The mixer thread.
    QThread* mixerThread() { return this; }

    // Channels (GUI thread). A channel is listed once; the mixer holds one
    // reference on each.
    ZuAudioChannel* createChannel(int channelType, ZuObject* owner) override;
    ZuAudioChannel* addChannel(ZuAudioChannel* channel, int channelType, ZuObject* owner) override;
    void removeChannel(ZuAudioChannel* channel) override;
    // Makes "Stereo Out" on the first output bus, once.
    void createDefaultOutput() override;
    ZuAudioChannel* defaultOutputChannel() override;
    ZuAudioChannel* defaultInputChannel() const;
    QList<ZuAudioChannel*> channels() const;
    void selectChannel(ZuAudioChannel* channel);

    // Processes that get idleWork on the mixer thread, each once; not owned.
    void addIdleClient(ZuAudioProcess* client);
    void removeIdleClient(ZuAudioProcess* client);
    QList<ZuAudioProcess*> idleClients() const;
    // The offline export's idle pass, run while the export mark is set.
    void exportIdleWork();
    // GUI thread: a resting idle pass runs at once and then every 35 ms
    // until the transport has stood for a while again.
    void wakeIdlePass();
    bool isIdlePassResting() const;
    // GUI thread: whether the meter tick rests.
    bool isMeterTickResting() const;

    QString defaultInputBusName() const;
    QString defaultOutputBusName() const;
    ZuBus* inputBus() const;
    ZuBus* outputBus() const;

    // IAudioNotifyReceiver: re-resolves the default buses.
    void audioSettingsChanged() override;
    // GUI thread: the meter tick.
    void objectTimerEvent(int key) override;

signals:
    void mixerChannelsHaveChanged();
    void mixerDefaultOutputChannelChanged();

public slots:
    // Mixer thread: one idle pass, skipped while the export mark is set.
    void threadWork();

protected:
    void run() override;

private:
    void resolveDefaultBuses();
    // Mixer thread, after each pass of its timer.
    void restIdlePassWhenQuiet(QTimer* timer);
    // GUI thread.
    void restMetersWhenQuiet();
    void wakeMeters();
    // The idle pass under the mixer mutex.
    void runIdleClients();
    bool exportMarkSet() const;
    // After the default channel of that type left: the first remaining one.
    ZuAudioChannel* firstOfType(int type, ZuAudioChannel* except) const;

    QString m_defaultInputBusName;
    QString m_defaultOutputBusName;
    QList<ZuAudioChannel*> m_channels;
    QList<ZuAudioProcess*> m_idleClients;
    QPointer<ZuAudioChannel> m_defaultInputChannel;
    QPointer<ZuAudioChannel> m_defaultOutputChannel;
    QPointer<ZuBus> m_inputBus;
    QPointer<ZuBus> m_outputBus;
    // Recursive: an idle step may call back into the mixer. A standard
    // mutex, so the thread sanitizer sees it.
    mutable std::recursive_mutex m_mutex;
    ZuTransport* m_transport = nullptr;
    int m_meterTimerKey = -1;
    bool m_meterResting = false;
    QSocketNotifier* m_meterWakeNotifier = nullptr;
    // The pass timer of the running thread and whether it rests; guarded
    // by the pass mutex.
    mutable std::mutex m_passMutex;
    QTimer* m_passTimer = nullptr;
    bool m_passResting = false;
    int m_quietPasses = 0;
    // Set as the thread's last step; Qt's own wait is invisible to the
    // thread sanitizer.
    std::atomic<bool> m_threadDone{false};
};
