#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// One node of the host's object tree (a channel, a parameter, a folder of
// channels), seen through its value interface. Members come with a
// reference for the holder; children carry none.
class IHostValue : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostValue;

    virtual FIDString typeName() = 0;                        // 4: 8-bit type, e.g. "AudioChannel"
    virtual const char16_t* displayTitle() = 0;              // 5: host-owned; may be null
    virtual std::int64_t integerValue() = 0;                 // 6
    virtual tresult setIntegerValue(std::int64_t value) = 0; // 7
    // 8: the node's text into the caller's buffer (capacity passed), with
    // an integer beside it.
    virtual tresult getText(char16_t* buffer, std::int32_t capacity, std::int32_t& number) = 0;
    virtual IHostValue* findMember(FIDString name) = 0;      // 9: with a reference, or null
    virtual tresult reserved10() = 0;                        // 10
    virtual std::int32_t countChildren() = 0;                // 11
    virtual IHostValue* childAtIndex(std::int32_t index) = 0; // 12: no reference; null out of range
    // Parameters: two value pairs and two pass-through operations.
    virtual double getValue() = 0;                                            // 13
    virtual tresult setValue(double value, bool flag, std::int32_t extra) = 0; // 14
    virtual float getFloatValue() = 0;                                        // 15
    virtual tresult setFloatValue(float value, bool flag) = 0;               // 16
    virtual void passAction(std::int32_t code) = 0;                          // 17
    virtual bool passQuery(std::int32_t code) = 0;                           // 18

protected:
    ~IHostValue() = default;
};

} // namespace Tarvik
