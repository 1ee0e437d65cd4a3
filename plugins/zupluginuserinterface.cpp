/*
 * Default behaviour for views: the parent window is merely stored, not owned, handled keys stay
 * with the view, and closing is permitted.
 */
#include "plugins/zupluginuserinterface.h"

ZuPluginUserInterface::ZuPluginUserInterface() = default;

ZuPluginUserInterface::~ZuPluginUserInterface() = default;

void ZuPluginUserInterface::setParentWindow(void* parent)
{
    m_parentWindow = parent;
}

bool ZuPluginUserInterface::isHostKey(QKeyEvent*)
{
    return false;
}

void ZuPluginUserInterface::viewOpened() {}

bool ZuPluginUserInterface::canCloseView()
{
    return true;
}

void ZuPluginUserInterface::viewClosed() {}
