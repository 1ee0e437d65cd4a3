#pragma once

#include "audio/zuaudioprocess.h"

#include <QList>

class ZuAudioDevice;
class ZuBusNode;
class ZuPinNode;

// The audio bus process of one bus node. An output bus mixes what the graph
// routes to it; an input bus copies the driver's input samples of its pins
// into its output when something pulls it.
class ZuAudioBus : public ZuAudioProcess
{
    Q_OBJECT

public:
    ZuAudioBus(ZuMediaDevice* device, ZuAudioDevice* audioDevice, ZuBusNode* node, ZuObject* owner = nullptr);

    // Audio thread.
    bool process() override;
    // Mono, stereo, 5.1, 7.1 or 16 channels after the pin count.
    void adaptBusType() override;

    // The pins as the node had them at construction.
    const QList<ZuPinNode*>& pins() const;
    int direction() const;
    ZuAudioDevice* audioDevice() const;

private:
    QList<ZuPinNode*> m_pins;
    ZuAudioDevice* m_audioDevice = nullptr;
    int m_direction = 0;
};
