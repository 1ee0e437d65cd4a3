/*
 * Runs the stand-alone program for a launcher, while init and exit pass straight to the shared
 * user count.
 */
#include "entry/zugenericapp.h"

#include "entry/zuentryusers.h"
#include "entry/zustandalonerunner.h"
#include "framework/zuapplicationbase.h"
#include "framework/zupluginapplicationidle.h"

void ZuGenericApp::init()
{
    ZuEntryUsers::initialise();
}

int ZuGenericApp::run(int& argc, char** argv)
{
    // Set ahead of the run, since the last call returns only with the program's exit code.
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    storeModuleIdentifier();
    // The client stays registered after the program ends; exit takes the pump.
    if (ZuPluginApplicationIdle* idle = ZuPluginApplicationIdle::instance())
        idle->setClient(this);
    return runStandaloneApplication(argc, argv);
}

void ZuGenericApp::exit()
{
    ZuEntryUsers::exit();
}
