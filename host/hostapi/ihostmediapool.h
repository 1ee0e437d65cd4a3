#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostPath;

// The host project's media pool.
class IHostMediaPool : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostMediaPool;

    // 4: sets the path object to the pool's folder; kResultOk on success.
    virtual tresult folderPath(IHostPath* path) = 0;
    // 5: a new object by id (file location, audio-file importer), with
    // the caller's reference; kResultOk when made.
    virtual tresult createObject(const TUID& iid, void** obj) = 0;
    // 6: a new clip (it answers IHostMediaPoolClip), with the caller's
    // reference, or null.
    virtual FUnknown* createClip() = 0;
    // 7: takes the clip into the pool; kResultOk when taken.
    virtual tresult addClip(FUnknown* clip) = 0;

protected:
    ~IHostMediaPool() = default;
};

} // namespace Tarvik
