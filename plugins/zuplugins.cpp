#include "plugins/zuplugins.h"

ZuPlugins::ZuPlugins()
    : QObject(nullptr)
{
}

ZuPlugins::ScanCount ZuPlugins::scanFolders(ZuProgressHandler*)
{
    emit pluginsAdded();
    emit changed();
    return ScanCount();
}
