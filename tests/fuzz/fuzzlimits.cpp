// Linked into every libFuzzer executable: inputs may grow to kMaxInputBytes
// unless the command line sets -max_len, so deep nesting and long lists are
// within reach (libFuzzer's own default follows the seeds, often a few KB).
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxInputBytes = 1024 * 1024;
const char kMaxLenFlag[] = "-max_len=";

std::vector<char*>& arguments()
{
    static std::vector<char*> list;
    return list;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], kMaxLenFlag, sizeof(kMaxLenFlag) - 1) == 0)
            return 0;
    }
    static std::string flag = kMaxLenFlag + std::to_string(kMaxInputBytes);
    std::vector<char*>& list = arguments();
    // libFuzzer takes an argument that starts with '-' as a flag wherever
    // it stands.
    list.assign(*argv, *argv + *argc);
    list.push_back(flag.data());
    list.push_back(nullptr);
    *argc += 1;
    *argv = list.data();
    return 0;
}
