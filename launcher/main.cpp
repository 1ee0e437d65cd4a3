// Stand-alone launcher: loads liborvanta.so from its own folder and runs
// the application through RunZuApp.
#include <dlfcn.h>
#include <cstdio>
#include <string>
#include <climits>
#include <unistd.h>

namespace {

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
    const std::string library = executableFolder() + "/liborvanta.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "orvanta: cannot load %s: %s\n", library.c_str(), dlerror());
        return 2;
    }
    using RunFn = int (*)(int&, char**);
    auto run = reinterpret_cast<RunFn>(dlsym(handle, "RunZuApp"));
    if (!run) {
        std::fprintf(stderr, "orvanta: %s has no RunZuApp\n", library.c_str());
        dlclose(handle);
        return 2;
    }
    const int result = run(argc, argv);
    // The module owns Qt's application object and its threads; unloading it
    // before process exit would run their destructors twice.
    return result;
}
