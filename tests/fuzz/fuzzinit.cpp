// Linked into every libFuzzer executable: the target's own set-up, and
// inputs that may grow to kMaxInputBytes unless the command line sets
// -max_len, so deep nesting and long lists are within reach (libFuzzer's own
// default follows the seeds, often a few KB).
#include "fuzzsetup.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxInputBytes = 1024 * 1024;
const char kMaxLenFlag[] = "-max_len=";

bool hasMaxLen(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kMaxLenFlag, sizeof(kMaxLenFlag) - 1) == 0)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (orvantaFuzzSetUp)
        orvantaFuzzSetUp();
    if (hasMaxLen(*argc, *argv))
        return 0;
    // libFuzzer takes an argument that starts with '-' as a flag wherever
    // it stands.
    static std::string flag = kMaxLenFlag + std::to_string(kMaxInputBytes);
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(flag.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}
