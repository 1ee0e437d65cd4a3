#pragma once

#include "audio/driver/iaudioclient.h"
#include "framework/zuobject.h"
#include "framework/zusingleton.h"

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>

class IAudioNotifyReceiver;
class QSettings;
class ZuAbstractAudio;
class ZuApplication;
class ZuAudioDevice;
class ZuAudioMixer;
class ZuAudioProcess;
class ZuTransport;
struct ZuAudioFormat;

// The process-wide audio system: owns the driver device, mirrors its driver
// name, rate and block size, counts processing cycles and tells registered
// receivers of changes. suspend/resume, counted by a pause depth, hold block
// processing off around project loads, driver changes and graph rebuilds.
class ZuAudioSys : public ZuSingleton<ZuAudioSys, ZuObject>, public IAudioClient
{
public:
    // The audio system of an application mode (null for modes without one),
    // with the driver choice of the settings applied.
    static ZuAudioSys* create(int applicationMode, QSettings& settings, bool suspendFirst,
                              ZuObject* owner);
    // The same with no driver choice applied yet: no driver opens until
    // loadSettings.
    static ZuAudioSys* create(int applicationMode, bool suspendFirst, ZuObject* owner);

    explicit ZuAudioSys(ZuObject* owner = nullptr);
    ~ZuAudioSys() override;

    // Audio thread: starts the next processing cycle.
    virtual void advanceProcessCycle();
    // Audio thread: the current cycle; never reset, so a process can always
    // tell a new cycle from the one it last rendered.
    virtual std::int64_t processCycle();
    // The counter processCycle reads, for renders that read it directly.
    const std::atomic<std::int64_t>* processCycleCounter() const { return &m_processCycle; }

    // Drivers of the device.
    virtual bool selectDriverByName(const QString& name);
    virtual bool selectDriver(int index);
    virtual bool selectInputDriverByName(const QString& name);
    virtual bool selectInputDriver(int index);
    virtual bool setDriverSampleRate(double rate);

    // Audio thread as well: the device's rate and the block size in force.
    virtual double sampleRate();
    virtual int blockSize();

    // Block-size changes announced to every receiver.
    virtual void broadcastBlockSize(int frames);
    virtual void setFixedBlockSize(int frames);
    // Audio thread as well.
    virtual int fixedBlockSize();

    // Receivers, in registration order, not owned.
    virtual void addReceiver(IAudioNotifyReceiver* receiver);
    virtual void removeReceiver(IAudioNotifyReceiver* receiver);

    // Pause depth: the outermost suspend mutes the device (waiting for a
    // running block), the outermost resume takes over device changes and
    // unmutes it.
    virtual void suspend();
    virtual void resume();

    // Offline rendering: mutes the default audio device's own output.
    virtual void setOffline(bool on);
    // Renders from..to seconds of process through the graph into the file
    // at path, in the target's rate and sample format, on this thread and
    // under suspension, moving the transport and the mixer's idle pass
    // itself; progress and cancelling through the application object. The
    // file is written beside the path and moved over it only when the
    // export succeeded, so a file that was there stays otherwise. True when
    // the export ran, also when it was cancelled (nothing is then left);
    // false for an empty range, a target format the readers would refuse
    // (checked before anything is opened, and not reported), a file that
    // cannot be prepared, and a write error; the last two end with a
    // progress report that names the file and why it failed.
    bool exportAudio(ZuAudioMixer* mixer, ZuTransport* transport, ZuApplication* application,
                     ZuAudioProcess* process, const QString& path, const ZuAudioFormat& target, double from,
                     double to);
    virtual bool settingsLocked();
    // The first audio device of the media device registry; null without one.
    virtual ZuAudioDevice* defaultAudioDevice();
    virtual void notifySampleRateChanged();
    // Shut-down: saves the driver choice, then deletes the device. A system
    // that never applied a choice has none to save and leaves the saved one.
    virtual void saveSettingsAndClose(QSettings& settings);

    // Applies the saved driver choice ("audio/driver" and friends).
    void loadSettings(QSettings& settings, bool suspendFirst);
    // Whether loadSettings has run.
    bool isChoiceLoaded() const { return m_choiceLoaded; }
    // Whether the device runs a driver.
    bool isDriverLoaded();
    // Host changes: announced to every receiver under suspension.
    void setBlockSize(int frames);
    void setSampleRate(double rate);

    int suspendDepth() const;
    QString driverName() const;
    ZuAbstractAudio* device() const;
    QList<IAudioNotifyReceiver*> receivers() const;

    // IAudioClient
    void driverAboutToChange() override;
    void driverChanged() override;

protected:
    // Takes ownership of the variant's driver device.
    void setDevice(ZuAbstractAudio* device);
    // Mutes and deletes the driver device, whose processes leave this
    // system on the way. Every variant calls it first in its destructor, so
    // they never call into a system whose destruction has begun.
    void closeDevice();

    bool m_hostDriven = false;

private:
    // Calls f on every receiver that is still registered when its turn comes.
    template <typename F>
    void forEachReceiver(F f);

    double m_sampleRate = 0.0;
    QList<IAudioNotifyReceiver*> m_receivers;
    QString m_driverName;
    ZuAbstractAudio* m_device = nullptr;
    int m_blockSize = 0;
    std::atomic<int> m_fixedBlockSize{0};
    int m_suspendDepth = 0;
    std::atomic<std::int64_t> m_processCycle{0};
    bool m_settingsLocked = false;
    bool m_choiceLoaded = false;
    bool m_receiversChanged = false;
    bool m_notifying = false;
    // Receivers that left while others were being detached from one.
    QList<IAudioNotifyReceiver*> m_leaving;
};
