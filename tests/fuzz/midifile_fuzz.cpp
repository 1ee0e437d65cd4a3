// MIDI files: any bytes parse into events or are refused, never crash.
#include "midi/zumidifile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZuMidiFile file(QStringLiteral("/fuzz.mid"));
    file.parse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    return 0;
}
