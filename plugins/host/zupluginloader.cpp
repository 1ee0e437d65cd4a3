/*
 * Creates the loader without an owner, so its references decide its lifetime.
 */
#include "plugins/host/zupluginloader.h"

ZuPluginLoader::ZuPluginLoader()
    : ZuObject(QStringLiteral("ZuPluginLoader"), nullptr)
{
}
