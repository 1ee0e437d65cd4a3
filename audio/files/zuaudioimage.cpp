#include "audio/files/zuaudioimage.h"

ZuAudioImage::ZuAudioImage(QObject* audioFile)
    : ZuMediaImage(audioFile)
{
}
