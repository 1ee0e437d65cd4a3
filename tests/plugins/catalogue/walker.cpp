// Walks one folder with the Mox catalogue, as the program does at start,
// and prints the counts ("passed failed total"). The catalogue document
// lies in the application data folder of $HOME, as the test's own.
#include "plugins/host/zumox3hostapplication.h"
#include "plugins/zumox3pluginlist.h"
#include "plugins/zumox3plugins.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    auto* host = new ZuMox3HostApplication(nullptr);
    auto* list = new ZuMox3PluginList(nullptr);
    auto* plugins = new ZuMox3Plugins(nullptr);
    plugins->setFolders({QString::fromLocal8Bit(argv[1])});
    const ZuPlugins::ScanCount count = plugins->scanFolders(nullptr);
    std::printf("%d %d %d\n", count.passed, count.failed, count.total);
    plugins->release();
    list->release();
    host->release();
    return 0;
}
