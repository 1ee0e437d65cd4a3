// The module's three entry points. Nothing else leaves the library
// (see orvanta.map and -fvisibility=hidden).
#include <cstdio>

#define ORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

ORVANTA_EXPORT void* CreatePlugInterface()
{
    std::fprintf(stderr, "Orvanta: the plug-in interface is not built yet\n");
    return nullptr;
}

ORVANTA_EXPORT void* CreateAppInterface()
{
    std::fprintf(stderr, "Orvanta: the application interface is not built yet\n");
    return nullptr;
}

ORVANTA_EXPORT int RunZuApp(int& argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "Orvanta: the application is not built yet\n");
    return 1;
}
