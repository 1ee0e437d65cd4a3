#pragma once

#include "audio/driver/zupluginaudio.h"

// The driver device of the audio system when the module is a plug-in
// component inside a host: the host owns the driver, its clock, its rate
// and its block size, so every choice the driver-device interface offers
// has the host's one answer and changes nothing.
class ZuMox3ComponentAudio : public ZuPluginAudio
{
public:
    ZuMox3ComponentAudio(ZuObject* owner, IAudioClient* client);

    // ZuAbstractAudio
    QString currentDriverName() override;
    // Index 0 only.
    bool selectDriver(int index) override;
    QStringList clockSourceNames() override;
    int clockSourceCount() override;
    bool selectClockSource(int index) override;
    // The list the host's rate filled, never refilled.
    int updateSampleRates() override;
    // True only for the current rate; nothing changes. The host's rate is
    // set through ZuPluginAudio::setSampleRate.
    bool setSampleRate(double rate) override;
};
