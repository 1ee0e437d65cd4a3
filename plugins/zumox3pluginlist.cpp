#include "plugins/zumox3pluginlist.h"

ZuMox3PluginList::ZuMox3PluginList(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMox3PluginList"), owner)
{
}
