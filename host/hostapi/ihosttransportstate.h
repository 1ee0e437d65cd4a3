#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class ITransportSlave;

// The host's transport as the module reads it.
class IHostTransportState : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostTransportState;

    // 4 and 5: followers the host calls at their idle interval (kept, not
    // counted, until removed).
    virtual tresult addTransportSlave(ITransportSlave* slave) = 0;
    virtual tresult removeTransportSlave(ITransportSlave* slave) = 0;
    virtual tresult reserved6() = 0;  // 6
    virtual tresult reserved7() = 0;  // 7
    virtual tresult reserved8() = 0;  // 8
    virtual double position() = 0;    // 9: seconds
    virtual bool isRecording() = 0;   // 10
    virtual tresult reserved11() = 0; // 11
    virtual tresult reserved12() = 0; // 12
    virtual tresult reserved13() = 0; // 13
    virtual double reservedReal14() = 0; // 14
    virtual double reservedReal15() = 0; // 15
    virtual tresult reserved16() = 0; // 16
    virtual bool reservedFlag17() = 0;   // 17
    virtual tresult reserved18() = 0; // 18
    virtual tresult reserved19() = 0; // 19
    virtual tresult reserved20() = 0; // 20
    virtual tresult reserved21() = 0; // 21
    virtual tresult reserved22() = 0; // 22
    virtual tresult reserved23() = 0; // 23
    virtual tresult reserved24() = 0; // 24
    virtual tresult reserved25() = 0; // 25
    virtual tresult reserved26() = 0; // 26
    virtual tresult reserved27() = 0; // 27
    virtual tresult reserved28() = 0; // 28
    virtual tresult reserved29() = 0; // 29
    virtual tresult reserved30() = 0; // 30
    virtual tresult reserved31() = 0; // 31
    // 32: the transport's host value of that 8-bit name with one reference
    // for the caller, or null.
    virtual FUnknown* findValue(const char* name) = 0;

protected:
    ~IHostTransportState() = default;
};

} // namespace Tarvik
