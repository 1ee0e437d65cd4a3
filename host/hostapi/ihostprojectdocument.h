#pragma once

#include "framework/sdkbase/funknown.h"

namespace Tarvik {

class IHostSignatureMap;
class IHostTempoMap;
class IProjectStorageNotification;

// A project the host has open, as its project manager and its project
// notifications hand it out (without a reference of its own). The same
// object answers the host project interface and the main interface by query.
class IHostProjectDocument : public FUnknown
{
public:
    virtual tresult reserved4() = 0; // 4
    virtual tresult reserved5() = 0; // 5
    virtual tresult reserved6() = 0; // 6
    virtual tresult reserved7() = 0; // 7
    virtual float sampleRate() = 0;  // 8
    virtual tresult reserved9() = 0;  // 9
    virtual tresult reserved10() = 0; // 10
    virtual tresult reserved11() = 0; // 11
    virtual tresult reserved12() = 0; // 12
    virtual tresult reserved13() = 0; // 13
    virtual IHostTempoMap* tempoMap() = 0;         // 14; may be null
    virtual IHostSignatureMap* signatureMap() = 0; // 15; may be null
    virtual tresult reserved16() = 0; // 16
    virtual tresult reserved17() = 0; // 17
    virtual tresult reserved18() = 0; // 18
    virtual tresult reserved19() = 0; // 19
    virtual tresult addStorageNotification(IProjectStorageNotification* notification) = 0;    // 20
    virtual tresult removeStorageNotification(IProjectStorageNotification* notification) = 0; // 21

protected:
    ~IHostProjectDocument() = default;
};

} // namespace Tarvik
