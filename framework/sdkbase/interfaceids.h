#pragma once

#include "framework/sdkbase/tuid.h"

// Every interface id of the plug-in standard that the module answers or asks
// for, defined once here; each interface's iid refers to its entry. The
// values are fixed by hosts and plug-ins, except where marked as our own.
namespace Tarvik {
namespace Iid {

// SDK base objects.
constexpr TUID FUnknown = makeIid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
constexpr TUID IDependent = makeIid(0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E);
constexpr TUID IUpdateHandler = makeIid(0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37);
constexpr TUID IUpdateManager = makeIid(0x030B780C, 0xD6E6418D, 0x8CE00BC2, 0x09C834D4);
constexpr TUID IPluginBase = makeIid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
constexpr TUID IPlugView = makeIid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr TUID IPlugFrame = makeIid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

// Host services.
constexpr TUID IHostServices = makeIid(0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B);
constexpr TUID IHostAttributeList = makeIid(0xFA1E32F9, 0xCA6D46F5, 0xA982F956, 0xB1191B58);

// Hosted Mox plug-ins: what the host hands them.
namespace Mox {
constexpr TUID IHostApplication = makeIid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
constexpr TUID IMessage = makeIid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
constexpr TUID IAttributeList = makeIid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
constexpr TUID IConnectionPoint = makeIid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
constexpr TUID IEventList = makeIid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
constexpr TUID IParameterChanges = makeIid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr TUID IParamValueQueue = makeIid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

// Hosted Mox plug-ins: what the host asks of them.
constexpr TUID IPlugComponent = makeIid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr TUID IPlugEditController = makeIid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr TUID IPlugProcessor = makeIid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
// Our own, drawn once at random: no fixed value is known for these.
constexpr TUID IPlugMidiMapping = makeIid(0x0B997D14, 0x9068E9CE, 0x92BE74AF, 0x8AB2D5B2);
} // namespace Mox

// Class factories of plug-in modules; our own, drawn once at random.
constexpr TUID IPlugFactory = makeIid(0x9A1D87E5, 0x9CE66BB4, 0x7D84D120, 0x25411CBD);
constexpr TUID IPlugFactory2 = makeIid(0xB5DBAE29, 0xB98CDEFF, 0x5E3BFC2E, 0x80BAB68C);
constexpr TUID IPlugFactory3 = makeIid(0xE0E3B0FE, 0x8606DB42, 0xFEF5CD3D, 0x7269AAF9);

} // namespace Iid
} // namespace Tarvik
