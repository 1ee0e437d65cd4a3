#include "audio/zumediadevices.h"

ZuMediaDevices::ZuMediaDevices(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMediaDevices"), owner)
{
}
