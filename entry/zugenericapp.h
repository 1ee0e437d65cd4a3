#pragma once

#include "entry/izuappinterface.h"
#include "framework/zupluginapplicationidleclient.h"

// The application interface: runs the stand-alone program for a launcher.
class ZuGenericApp : public IZuAppInterface, public ZuPluginApplicationIdleClient
{
public:
    void init() override;
    // Stand-alone mode; joins the idle pump when one exists, then runs the
    // program and answers its exit code.
    int run(int& argc, char** argv) override;
    void exit() override;
};
