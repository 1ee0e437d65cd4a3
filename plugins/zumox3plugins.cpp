#include "plugins/zumox3plugins.h"

ZuMox3Plugins::ZuMox3Plugins(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3Plugins"), owner)
{
}
