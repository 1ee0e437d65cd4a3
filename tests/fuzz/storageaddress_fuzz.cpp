// Storage addresses of the service's replies: any text decodes without a
// crash, and what it gives holds no zero character.
#include "cloud/zuawss3.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    if (ZuAwsS3::decodeAddress(text).contains(QChar(0)))
        std::abort();
    return 0;
}
