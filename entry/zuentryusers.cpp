#include "entry/zuentryusers.h"

#include "framework/zupluginapplicationidle.h"

namespace {

ZuPluginApplicationIdle* idleObject = nullptr;
int userCount = 0;

} // namespace

void ZuEntryUsers::initialise()
{
    if (!idleObject)
        idleObject = new ZuPluginApplicationIdle;
    ++userCount;
}

void ZuEntryUsers::exit()
{
    if (!idleObject)
        return;
    if (--userCount <= 0) {
        userCount = 0;
        delete idleObject;
        idleObject = nullptr;
    }
}

int ZuEntryUsers::count()
{
    return userCount;
}
