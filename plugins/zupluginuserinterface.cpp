#include "plugins/zupluginuserinterface.h"

ZuPluginUserInterface::ZuPluginUserInterface() = default;

ZuPluginUserInterface::~ZuPluginUserInterface() = default;
