// Stand-alone launcher: loads liborvanta.so from its own folder and runs
// the application through RunZuApp.
//
// Its own options, taken out before the module sees the arguments:
//   --help, -h                 prints the usage and ends
//   --version                  prints the version and ends
//   --orvanta-hooks=<library>  loads that library first (test automation
//                              that drives the program from outside);
//   --orvanta-app-interface    runs the application through the interface
//                              of CreateAppInterface instead: init, run,
//                              exit, then destroys it.
#include "entry/izuappinterface.h"

#include <dlfcn.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char kHooksOption[] = "--orvanta-hooks=";
const char kAppInterfaceOption[] = "--orvanta-app-interface";
constexpr int kLoadFailure = 2;
const char kUsage[] =
    "Usage: orvanta [--help] [--version]\n"
    "Starts the Orvanta stand-alone program (liborvanta.so beside this launcher).\n"
    "\n"
    "  -h, --help     show this text and end\n"
    "  --version      show the version and end\n"
    "\n"
    "Other arguments go to Qt (for example -platform offscreen).\n"
    "The program ends when its window is closed (it asks first whether to save\n"
    "unsaved changes of the open project), or on SIGTERM, SIGINT (Ctrl+C) or\n"
    "SIGHUP, which save the open project without asking.\n";

bool isOption(const char* argument, const char* option)
{
    return std::strcmp(argument, option) == 0;
}

std::string executableFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string s(path);
    const auto slash = s.rfind('/');
    return slash == std::string::npos ? std::string(".") : s.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (isOption(argv[i], "--help") || isOption(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (isOption(argv[i], "--version")) {
            std::printf("Orvanta %s\n", ORVANTA_VERSION);
            return 0;
        }
    }

    std::vector<char*> arguments;
    bool throughInterface = false;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], kAppInterfaceOption) == 0) {
            throughInterface = true;
            continue;
        }
        if (i > 0 && std::strncmp(argv[i], kHooksOption, sizeof(kHooksOption) - 1) == 0) {
            const char* hooks = argv[i] + sizeof(kHooksOption) - 1;
            if (!dlopen(hooks, RTLD_NOW | RTLD_GLOBAL)) {
                std::fprintf(stderr, "orvanta: cannot load %s: %s\n", hooks, dlerror());
                return kLoadFailure;
            }
            continue;
        }
        arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    arguments.push_back(nullptr);

    const std::string library = executableFolder() + "/liborvanta.so";
    // Lazy: the libraries the module pulls in (Qt and below) bind a
    // function at its first call, as for any program started directly, not
    // all of them before the first window. The module itself is linked to
    // bind at once, so its own calls (the audio thread's among them) never
    // stop in the loader.
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "orvanta: cannot load %s: %s\n", library.c_str(), dlerror());
        return kLoadFailure;
    }
    // The module owns Qt's application object and its threads; unloading it
    // before process exit would run their destructors twice, so it stays.
    if (throughInterface) {
        using CreateFn = IZuAppInterface* (*)();
        auto create = reinterpret_cast<CreateFn>(dlsym(handle, "CreateAppInterface"));
        IZuAppInterface* application = create ? create() : nullptr;
        if (!application) {
            std::fprintf(stderr, "orvanta: %s gives no application interface\n", library.c_str());
            return kLoadFailure;
        }
        application->init();
        const int result = application->run(count, arguments.data());
        application->exit();
        delete application;
        return result;
    }
    using RunFn = int (*)(int&, char**);
    auto run = reinterpret_cast<RunFn>(dlsym(handle, "RunZuApp"));
    if (!run) {
        std::fprintf(stderr, "orvanta: %s has no RunZuApp\n", library.c_str());
        dlclose(handle);
        return kLoadFailure;
    }
    return run(count, arguments.data());
}
