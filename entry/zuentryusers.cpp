/*
 * Shares one idle pump among the module's users, with a count deciding when it goes.
 */
#include "entry/zuentryusers.h"

#include "framework/zupluginapplicationidle.h"

namespace {

ZuPluginApplicationIdle* entryIdleObject = nullptr;
int userCount = 0;

} // namespace

void ZuEntryUsers::initialise()
{
    if (!entryIdleObject)
        entryIdleObject = new ZuPluginApplicationIdle;
    ++userCount;
}

void ZuEntryUsers::exit()
{
    if (!entryIdleObject)
        return;
    // After two inits, the first exit leaves 1 and keeps the pump; the second deletes it.
    if (--userCount <= 0) {
        userCount = 0;
        delete entryIdleObject;
        entryIdleObject = nullptr;
    }
}

int ZuEntryUsers::count()
{
    return userCount;
}
