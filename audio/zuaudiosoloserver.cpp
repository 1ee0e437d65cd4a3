#include "audio/zuaudiosoloserver.h"

ZuAudioSoloServer::ZuAudioSoloServer(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuAudioSoloServer"), owner)
{
}
