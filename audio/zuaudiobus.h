#pragma once

#include "audio/zuaudioprocess.h"

#include <QList>

class ZuBusNode;
class ZuPinNode;

// The audio bus process of one bus node. An output bus mixes what the graph
// routes to it; an input bus copies the driver's input samples of its pins
// into its output when something pulls it.
class ZuAudioBus : public ZuAudioProcess
{
    Q_OBJECT

public:
    // The audio device is the process whose pin channels an input bus
    // reads: a driver's device, or a hosted plug-in's process.
    ZuAudioBus(ZuMediaDevice* device, ZuAudioProcess* audioDevice, ZuBusNode* node, ZuObject* owner = nullptr);

    // Audio thread.
    bool process() override;
    // Mono, stereo, 5.1, 7.1 or 16 channels after the pin count.
    void adaptBusType() override;

    // The pins as the node had them at construction.
    const QList<ZuPinNode*>& pins() const;
    int direction() const;
    ZuAudioProcess* audioDevice() const;

private:
    QList<ZuPinNode*> m_pins;
    ZuAudioProcess* m_audioDevice = nullptr;
    int m_direction = 0;
};
