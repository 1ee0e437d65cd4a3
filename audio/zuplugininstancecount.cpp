/*
 * Keeps one process-wide atomic counter, so adding, removing and reading need no lock.
 */
#include "audio/zuplugininstancecount.h"

#include <atomic>

namespace {
std::atomic<int> s_count{0};
}

int ZuPluginInstanceCount::current()
{
    return s_count.load();
}

void ZuPluginInstanceCount::add()
{
    s_count.fetch_add(1);
}

void ZuPluginInstanceCount::remove()
{
    s_count.fetch_sub(1);
}
