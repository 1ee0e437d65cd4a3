// MIDI files: any bytes read into events or are refused, never crash.
#include "midi/zumidifilereader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZuMidiFileReader reader;
    reader.readData(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    return 0;
}
