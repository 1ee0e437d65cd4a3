#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// The host's language.
class IHostLocale : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostLocale;

    virtual tresult reserved4() = 0; // 4
    virtual tresult reserved5() = 0; // 5
    // 6: the language as a zero-terminated 8-bit text in the caller's
    // buffer; a text that does not fit with its terminator fails with
    // kInvalidArgument and writes nothing.
    virtual tresult getLanguage(char* buffer, std::int32_t capacity) = 0;

protected:
    ~IHostLocale() = default;
};

} // namespace Tarvik
