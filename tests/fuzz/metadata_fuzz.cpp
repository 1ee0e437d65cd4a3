// Profile metadata texts from the service: any text loads without a crash,
// and no value read from it holds a character values may not hold.
#include "cova/shell/covametadata.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kKeys[] = {"city", "location", "language", "skills", "instruments",
                                        "genre", "band", "about", "meta", "a"};
    CovaMetaData record;
    record.setMetaText(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    for (const char* key : kKeys) {
        const QString value = record.metaValue(QLatin1String(key));
        for (const QChar c : CovaMetaData::kForbiddenCharacters) {
            if (value.contains(c))
                std::abort();
        }
    }
    // Without bound widgets the record never has a change to send.
    if (!record.collectMetaText().isEmpty())
        std::abort();
    return 0;
}
