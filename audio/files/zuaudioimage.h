#pragma once

#include "audio/files/zumediaimage.h"

// Waveform overview image of an audio file.
class ZuAudioImage : public ZuMediaImage
{
    Q_OBJECT

public:
    // The file is followed, not owned.
    explicit ZuAudioImage(QObject* audioFile);
};
