#pragma once

#include "framework/sdkbase/funknown.h"

#include <cstddef>
#include <cstdint>

namespace Tarvik {

// The host's record of one time signature: the module reads the numerator
// and the denominator at bytes 56 and 58; the rest is the host's.
struct HostSignatureRecord
{
    std::uint8_t hostData[56];
    std::int16_t numerator;
    std::int16_t denominator;
    std::uint8_t hostTail[4];
};
static_assert(offsetof(HostSignatureRecord, numerator) == 56, "numerator at byte 56");
static_assert(offsetof(HostSignatureRecord, denominator) == 58, "denominator at byte 58");

// The signature map of a host project (no id: handed out by the project).
class IHostSignatureMap : public FUnknown
{
public:
    virtual tresult reserved4() = 0; // 4
    virtual tresult reserved5() = 0; // 5
    virtual tresult reserved6() = 0; // 6
    virtual tresult reserved7() = 0; // 7
    virtual tresult reserved8() = 0; // 8
    // 9: fills the record with the signature at a musical position.
    virtual tresult signatureAt(double position, HostSignatureRecord* record) = 0;

protected:
    ~IHostSignatureMap() = default;
};

} // namespace Tarvik
