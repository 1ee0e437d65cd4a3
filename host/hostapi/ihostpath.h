#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// A file location the host makes on request.
class IHostPath : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostPath;

    // 4: the path, zero-terminated UTF-16, into the caller's buffer of
    // capacity units; a path that does not fit with its terminator fails
    // and writes nothing. The caller forces a terminator.
    virtual tresult getPath(char16_t* path, std::int32_t capacity) = 0;
    // 5: sets the path from zero-terminated UTF-16 text; the module passes
    // flag 0.
    virtual tresult setPath(const char16_t* path, std::int32_t flag) = 0;

protected:
    ~IHostPath() = default;
};

} // namespace Tarvik
