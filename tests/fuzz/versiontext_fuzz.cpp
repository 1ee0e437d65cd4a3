// Version files beside libraries: any bytes read without a crash, and a
// version that reads back is made of numbers.
#include "framework/zuutilities.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZuVersionInfo version;
    version.major = -1;
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    if (!parseVersionText(text, version) && version.major != -1)
        std::abort(); // a refused text leaves the record alone
    return 0;
}
