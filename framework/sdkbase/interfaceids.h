/*
 * Gives interface ids names as compile-time constants, each built by makeIid from four 32-bit
 * words. An interface class takes its iid from here, as IPlugView does with Iid::IPlugView, and an
 * id passed to a lookup such as IHostServices::getService selects the interface wanted. The
 * constants carry the names of the classes, so the Iid namespace, with Mox and Video inside it,
 * keeps the two apart. A constexpr at namespace scope has internal linkage, so a source file that
 * includes this gets its own copies: ids have to be compared by value, not by address.
 */
#pragma once

#include "framework/sdkbase/tuid.h"

// Every interface id of the plug-in standard that the module answers or asks
// for, defined once here; each interface's iid refers to its entry. The
// values are fixed by hosts and plug-ins, except where marked as our own.
namespace Tarvik {
namespace Iid {

// SDK base objects.
constexpr TUID FUnknown = makeIid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
// IDependent::iid refers to this. A wrong digit here still compiles; the lookup by id then fails
// at run time, because the other side knows the value and not the name.
constexpr TUID IDependent = makeIid(0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E);
// The update pair has two ids because it is two interfaces: IUpdateHandler registers dependents
// and queues changes, while IUpdateManager delivers or drops what was queued. Code that holds one
// and needs the other has to ask for it by id, not cast, as neither class derives from the other.
constexpr TUID IUpdateHandler = makeIid(0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37);
constexpr TUID IUpdateManager = makeIid(0x030B780C, 0xD6E6418D, 0x8CE00BC2, 0x09C834D4);
constexpr TUID IPluginBase = makeIid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
// The view and its frame refer to each other: IPlugView::setHostFrame receives the frame, and
// IPlugFrame::requestResize names the view that wants a new size. The plug-in's object answers the
// first id and the host's object the second.
constexpr TUID IPlugView = makeIid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr TUID IPlugFrame = makeIid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

// What the module's own objects answer a host.
constexpr TUID IActionHandler = makeIid(0x9FC17BEB, 0x3A514077, 0xA25A7726, 0xD3D3D711);
constexpr TUID IDeviceDependent = makeIid(0x468E52CA, 0xDAFD4C2A, 0x865B7F29, 0xD270D7F2);
constexpr TUID IProjectEditHook = makeIid(0xEDC5AF8F, 0xAABD46E8, 0xB86839CF, 0xE14CAB1F);
constexpr TUID IProjectNotification = makeIid(0x98F69AC5, 0x578D4A22, 0xB8E02781, 0xC06CFF25);
constexpr TUID IProjectStorageNotification = makeIid(0xD361D332, 0x604A4DF7, 0x83B17B91, 0xA35184DB);
constexpr TUID IPlugController = makeIid(0x0466B781, 0xA08611D5, 0xBECC00A0, 0xC9A636BC);
constexpr TUID IViewBuilder = makeIid(0x53D29FE8, 0xED00400B, 0x9E6D4DD8, 0x0444B116);
// The stream and its reader have separate ids because they are separate objects: createAccessor of
// the first hands out a new instance of the second, with its own reference.
constexpr TUID IAudioStream = makeIid(0x0251DA1B, 0x82F743B1, 0x9017504B, 0x587B0623);
constexpr TUID IAudioStreamAccessor = makeIid(0x240B1C51, 0xD83E48E9, 0x9E657DB2, 0xC8A5D205);
constexpr TUID IZuDevice = makeIid(0x6C4232AA, 0x616C435F, 0xB90A2E57, 0xD4C8BD99);
constexpr TUID IZuHostAudioEvent = makeIid(0xC38BDF30, 0x949D4BA9, 0xA027E4C9, 0x46BA19EB);
constexpr TUID IZuMox3HostTrack = makeIid(0xC2ECBD4A, 0x2B6748EC, 0x995EB53E, 0xBCFF5853);
constexpr TUID IZuMox3HostTransportDevice = makeIid(0xC28CBA00, 0x83624ED9, 0x8CCBBE14, 0x6C97D6F7);
namespace Video {
// The nested namespace is part of the name, so an interface refers to this as
// Iid::Video::IVideoCallback.
constexpr TUID IVideoCallback = makeIid(0xE7CCA7B0, 0x478E4335, 0x894ECB72, 0x55219DDD);
} // namespace Video

// Host services and host objects; an unnamed host interface is named after
// what it is for.
constexpr TUID IHostServices = makeIid(0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B);
// IHostAttributeList and Mox::IAttributeList declare the same set and get calls but are unrelated
// classes with different ids. An object found by one id must not be used through the other class.
constexpr TUID IHostAttributeList = makeIid(0xFA1E32F9, 0xCA6D46F5, 0xA982F956, 0xB1191B58);
constexpr TUID IHostApplicationInfo = makeIid(0x97E507DA, 0xE5594EEA, 0xA5AC4042, 0xE458F2B4);
constexpr TUID IHostLocale = makeIid(0xACA41C61, 0xEEA94EFE, 0x9C61A09F, 0xFC185D47);
constexpr TUID IHostWindowService = makeIid(0x83424C65, 0xEFD34800, 0xBD108C37, 0x0499F9D4);
constexpr TUID IHostProjectManager = makeIid(0x3D7C2813, 0x8ABF4AAE, 0xA23A11BF, 0x37214C36);
constexpr TUID IHostDeviceManager = makeIid(0x9AF3E969, 0x25754C92, 0xBA9F1BC5, 0x6F2712C5);
constexpr TUID IHostTransportState = makeIid(0x83BC6171, 0x49704695, 0x9122F1C5, 0xB31AC4FA);
constexpr TUID IHostTransport = makeIid(0x7E64890C, 0xFA5C4ECB, 0xB37AD806, 0x65A86C99);
constexpr TUID IHostCommands = makeIid(0x762F3F61, 0x11D14115, 0x92F97AC6, 0xF239460F);
constexpr TUID IHostTermination = makeIid(0xA42A9119, 0x161E4547, 0x98A26FB7, 0x69140E24);
constexpr TUID IHostObjectTree = makeIid(0x7F60CB8A, 0xB7784BB5, 0x9465FBB7, 0xF9CCC827);
constexpr TUID IHostPath = makeIid(0x0AF38EA1, 0x40F24B14, 0x965BF97C, 0xA4FF94D1);
constexpr TUID IHostProjectLoader = makeIid(0x43B13CC1, 0x1B754432, 0xA09CD952, 0x7C1DD0AC);
constexpr TUID IHostAudioStreamService = makeIid(0xC46E20CF, 0xA9C94426, 0xA3D368D2, 0x6E6F6ED9);
constexpr TUID IHostProject = makeIid(0x5354D6AC, 0xC0D44532, 0xB1BDA33E, 0x229B9F3D);
constexpr TUID IHostObject = makeIid(0x7A6F999F, 0xBDBC4BCC, 0xAC403DAB, 0xACE8A171);
constexpr TUID IHostAudioTrackSetup = makeIid(0x1A3A5B5E, 0xAC16424B, 0x8AA22069, 0xFFE3F0A9);
constexpr TUID IHostTrackSwitch = makeIid(0xAE3A033C, 0x70E04568, 0x87150F35, 0xA8A446F2);
constexpr TUID IHostTrack = makeIid(0x7849F17E, 0x121249B2, 0x82F62425, 0xBACC5E5A);
constexpr TUID IHostFolder = makeIid(0x2FC820EB, 0xDC93441B, 0x9851EF4F, 0x3212B068);
constexpr TUID IHostChoiceList = makeIid(0x26288B25, 0x9C3943DA, 0x9C4CA12D, 0xB682160E);
constexpr TUID IHostChannel = makeIid(0xAA9BD1AE, 0x0EF94229, 0xB79F96F0, 0xA9BB031D);
constexpr TUID IHostValue = makeIid(0x2E61B9C2, 0xAB2F47C9, 0x9CFB458B, 0xDB6E4E1F);
constexpr TUID IHostLink = makeIid(0x52F474D9, 0xA7284CA5, 0xA9CC0C30, 0x7B17127A);
constexpr TUID IHostInstrument = makeIid(0xC8666AE2, 0xE4E34EC1, 0x9763E848, 0x70DA2B39);
constexpr TUID IHostSpeakerArrangement = makeIid(0xE934BAB8, 0xBE4E457C, 0x9C0F1910, 0xBF641ADC);
constexpr TUID IHostBusArrangement = makeIid(0xB09737F0, 0xF7714233, 0x8FD4765B, 0xD3F2F35C);
constexpr TUID IHostMixerChannel = makeIid(0xC92CF698, 0x8EBE40A1, 0xB1403CA2, 0x14DB1C14);
constexpr TUID IHostControlRoomChannel = makeIid(0x2015BC08, 0x067244D9, 0xA0701DCB, 0xACDC5DD6);
constexpr TUID IHostTalkback = makeIid(0x4423D811, 0x97D348D8, 0xA3DF641C, 0xA679EAF9);
constexpr TUID IHostAudioEvent = makeIid(0x21FFE452, 0xD83240D6, 0xAE8B6DB6, 0xAE400165);
constexpr TUID IHostEventObject = makeIid(0x744BD8D2, 0x50424DB1, 0xB182EE91, 0x03928774);
constexpr TUID IHostNewMidiPart = makeIid(0x127806AF, 0x826D4B67, 0xBB4E6A07, 0x48E32BC3);
constexpr TUID IHostPartNaming = makeIid(0xD4E8E201, 0xF7C64C50, 0x979D0AE9, 0xC4926EC9);
constexpr TUID IHostNewNote = makeIid(0x838CF1B8, 0x18004443, 0x8CA796B5, 0x3B9E1238);
constexpr TUID IHostNote = makeIid(0x280D584E, 0x88EF43EC, 0x908F7C22, 0xAE6994FB);
constexpr TUID IHostMediaPool = makeIid(0xCB1EE990, 0xBC4F40C7, 0xA0E01D1E, 0xE7551F55);
constexpr TUID IHostAudioFileImporter = makeIid(0x98ECBB42, 0x93A14849, 0x98FE6F8C, 0x40EC22D3);
constexpr TUID IHostMediaPoolClip = makeIid(0xE34A31B4, 0xADCB40BC, 0xBCE64393, 0xCFBF48BF);
constexpr TUID IHostProjectEdit = makeIid(0x3F322518, 0x90F4462A, 0xB9E9535C, 0x454C265E);
constexpr TUID IHostVideo = makeIid(0x7732E412, 0x0A8A4EA1, 0x9EFC9B47, 0x801907BF);
constexpr TUID IHostVideoCallbackRegistration = makeIid(0xCB831CB8, 0x832F482E, 0xADBF5BED, 0xD751027A);

// Hosted Mox plug-ins: what the host hands them.
namespace Mox {
constexpr TUID IHostApplication = makeIid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
constexpr TUID IMessage = makeIid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
constexpr TUID IAttributeList = makeIid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
constexpr TUID IConnectionPoint = makeIid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
// The class Mox::IEventList has to write Iid::Mox::IEventList: without the inner Mox the lookup
// finds no such constant in Iid and the build stops.
constexpr TUID IEventList = makeIid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
constexpr TUID IParameterChanges = makeIid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr TUID IParamValueQueue = makeIid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

// Hosted Mox plug-ins: what the host asks of them.
constexpr TUID IPlugComponent = makeIid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr TUID IPlugEditController = makeIid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr TUID IPlugProcessor = makeIid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
// Further component interfaces, asked when the buses are set up and activated.
constexpr TUID IFurtherComponent = makeIid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
constexpr TUID IBusSetup = makeIid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr TUID IBusActivation = makeIid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
// Our own, drawn once at random: no fixed value is known for these.
constexpr TUID IPlugMidiMapping = makeIid(0x0B997D14, 0x9068E9CE, 0x92BE74AF, 0x8AB2D5B2);
} // namespace Mox

// Class factories of plug-in modules; our own, drawn once at random.
constexpr TUID IPlugFactory = makeIid(0x9A1D87E5, 0x9CE66BB4, 0x7D84D120, 0x25411CBD);
// Each factory interface has an id of its own. The numbers are drawn at random, so the ids of 2
// and 3 cannot be derived from the first, and a new one needs its own four words. Both sides of a
// module boundary have to be built with the same values, or a request for the factory by id finds
// nothing.
constexpr TUID IPlugFactory2 = makeIid(0xB5DBAE29, 0xB98CDEFF, 0x5E3BFC2E, 0x80BAB68C);
constexpr TUID IPlugFactory3 = makeIid(0xE0E3B0FE, 0x8606DB42, 0xFEF5CD3D, 0x7269AAF9);

} // namespace Iid
} // namespace Tarvik
