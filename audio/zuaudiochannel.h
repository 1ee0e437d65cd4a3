#pragma once

#include "audio/iaudiosoloclient.h"
#include "audio/zuaudiovaluecontainer.h"
#include "framework/ivaluetextprovider.h"

#include <atomic>
#include <memory>
#include <vector>

class ZuAudioInserts;

// One mixer channel strip. On the audio thread it mixes its sources, runs
// its insert chain, applies volume and pan, drops its output while muted and
// measures peaks for its meters; on the GUI thread its values are bound to
// controls, its meters fall on the mixer's tick and its settings persist as
// node attributes. It is a solo client and owns its insert rack as a child.
class ZuAudioChannel : public ZuAudioValueContainer, public IAudioSoloClient, public IValueTextProvider
{
    Q_OBJECT

public:
    // Channel types.
    static constexpr int kTypePlain = 0;
    static constexpr int kTypeDefaultInput = 1;
    static constexpr int kTypeDefaultOutput = 2;
    static constexpr int kTypeAudioTrack = 3;

    // Value ids.
    enum ValueId {
        VolumeId = 1,
        PanId = 2,
        MuteId = 3,
        SoloId = 4,
        NameId = 5,
        MoxId = 6,
        SelectId = 2000,
        MeterLeftId = 2001,
        MeterRightId = 2002,
        InsertsActiveId = 2003,
    };

    // Meter values that exist from the start; a wider bus adds more.
    static constexpr int kMeterValues = 16;
    // Meter fall per tick when the caller gives none.
    static constexpr float kDefaultFalloff = 0.04f;

    ZuAudioChannel(int channelType, ZuObject* owner);
    // Leaves the graph before anything the render reads is freed.
    ~ZuAudioChannel() override;

    // Audio thread.
    bool process() override;
    // Re-shapes the output and sizes the per-channel state with it, under
    // the process lock.
    void setBusType(int busType, int channels) override;

    // Live peak measurement.
    virtual void setMetering(bool on);
    virtual bool isMetering() const;
    // GUI thread: shows new peaks, else lets the meters fall by falloff.
    virtual void meterTick(float falloff);
    // GUI thread: no meter shows a level and no new peak waits.
    bool metersAtRest() const;
    virtual void setChannelType(int type);
    virtual int channelType() const;
    // Links "Volume", "Pan", "Mute" (and "Solo" when both have it) to the
    // other channel's values.
    virtual void linkValues(ZuAudioChannel* other);
    virtual void unlinkValues(ZuAudioChannel* other);
    // After the channel joined the mixer or was read: feeds the mixer's
    // default output (unless detached or an input) and hands the rack this
    // channel.
    virtual void attach();
    virtual void setDetached(bool detached);

    // The child rack, or null (inserts() lists the process chain).
    ZuAudioInserts* insertRack() const;
    // GUI-side figures of output channel i: gain factors and meter level.
    double volumeGain(int i) const;
    double panGain(int i) const;
    float meterPeak(int i) const;
    // The live meter value of output channel i, or null.
    QGuiValue* meterValue(int i) const;

    // IAudioSoloClient
    void setMute(bool mute) override;
    void setSolo(bool solo) override;
    bool reportsSolo() const override;

    // IValueTextProvider
    QString valueText(QGuiValue* value) override;
    void valueTextChanged(QGuiValue* value, const QString& text) override;
    QString editedText(QGuiValue* value, const QString& text) override;

    // Panel look-ups: "MeterLeft" and "MeterRight" are the live meters.
    QGuiValue* valueByName(const QString& name, int index = 0) override;
    QList<QGuiValue*> meterValues(const QString& name, int count) override;

    // Node.
    void setName(const QString& name) override;
    void setSelected(bool selected) override;
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

public slots:
    void valueChanged(QGuiValue* value) override;
    void editorClosed();

protected:
    // For derived channels that carry their own class name.
    ZuAudioChannel(const QString& className, int channelType, ZuObject* owner);
    // Audio thread: copies the block with the gains and meters applied.
    void takeBlock(const ZuAudioBuffer* block) override;

private:
    // What the strip keeps per output channel.
    struct StripChannel
    {
        // Written on the GUI thread, read by the render.
        std::atomic<float> targetGain{1.0f};
        // Raised by the render, lowered by the meter tick.
        std::atomic<float> meterPeak{0.0f};
        std::atomic<bool> peakChanged{false};
        // Render only: the gain the last block ended on.
        float appliedGain = 1.0f;
        // GUI thread only.
        double volumeGain = 1.0;
        double panGain = 1.0;
    };

    void construct(int channelType);
    // Under the process lock: one entry per output channel.
    void sizeStrip();
    void applyVolumeLaw(double v);
    void applyPanLaw(float x);
    void publishGains();
    // Audio thread: the block (the output itself or one in its layout) into
    // the output with the gains and meters applied.
    void applyGains(const ZuAudioBuffer* block);
    static bool takesPartInSolo(int type);

    std::unique_ptr<StripChannel[]> m_strip;
    int m_stripChannels = 0;
    std::atomic<bool> m_muted{false};
    // Render only: this block's gains went on with its last copy.
    bool m_gainsApplied = false;
    std::atomic<bool> m_metering{false};
    // Grows with the bus and never shrinks, so a panel's pointer stays valid.
    std::vector<std::unique_ptr<QGuiValue>> m_meterValues;
    QGuiValue* m_volume = nullptr;
    QGuiValue* m_pan = nullptr;
    QGuiValue* m_mute = nullptr;
    QGuiValue* m_solo = nullptr;
    QGuiValue* m_name = nullptr;
    QGuiValue* m_select = nullptr;
    int m_channelType = kTypePlain;
    bool m_selecting = false;
    bool m_detached = false;
};
