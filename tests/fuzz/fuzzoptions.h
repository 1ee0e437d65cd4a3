#pragma once

#include <cstring>
#include <string>
#include <vector>

// libFuzzer's own default input length (4096 bytes) cannot reach deep
// nesting or long value lists; every target raises it to this unless the
// command line sets -max_len itself. The replay runner ignores options.
constexpr int kFuzzMaxInputLength = 1 << 20;

inline void addDefaultFuzzOptions(int* argc, char*** argv)
{
    if (!argc || !argv)
        return;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0)
            return;
    }
    static std::string maxLen = "-max_len=" + std::to_string(kFuzzMaxInputLength);
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(maxLen.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
}
