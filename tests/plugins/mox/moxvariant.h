#pragma once

// The test modules: one per variant, built from the same sources. Each
// module's entry file says which it is.
enum class MoxVariant
{
    // Well-behaved.
    Gain,       // a stereo gain; controller 7 drives its gain; an X11 editor
    Instrument, // "Fx|Instrument|Synth": counts notes; an X11 editor
    // One fault each, over the gain.
    NoInitDll,       // exports no "InitDll"
    InitDllFalse,    // "InitDll" answers false
    NoFactory,       // "GetPluginFactory" answers null
    NoClass,         // the factory lists no class
    SetHostFalse,    // setHost answers 1
    SetHostFails,    // setHost answers another failure
    OwnController,   // no controller class; the component is its controller
    NoController,    // no controller class, and not a controller itself
    ProcessFalse,    // process answers 1
    CrashInCreate,   // createInstance crashes
    HangInCreate,    // createInstance never returns
    NegativeBuses,   // bus counts below 0
    HugeBuses,       // bus and channel counts far beyond any buffer
    Unterminated,    // no text ends inside its array
    ChangingBusInfo, // every busInfo call tells another channel count
    PlainTexts,      // no vendor, lower-case "instrument", an unreadable version
    HostileTexts,    // control characters and broken UTF-8 in every text
};

// The variant of this module.
MoxVariant moxVariant();
