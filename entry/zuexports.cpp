// The module's three entry points. Nothing else leaves the library
// (see orvanta.map and -fvisibility=hidden).
#include "entry/zugenericapp.h"
#include "entry/zugenericpluginterface.h"
#include "entry/zustandalonerunner.h"
#include "framework/zuapplicationbase.h"

#include <new>

#define ORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

ORVANTA_EXPORT IZuPlugInterface* CreatePlugInterface()
{
    return new (std::nothrow) ZuGenericPlugInterface;
}

ORVANTA_EXPORT IZuAppInterface* CreateAppInterface()
{
    return new (std::nothrow) ZuGenericApp;
}

ORVANTA_EXPORT int RunZuApp(int& argc, char** argv)
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    storeModuleIdentifier();
    return runStandaloneApplication(argc, argv);
}
