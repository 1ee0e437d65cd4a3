#pragma once

#include "framework/sdkbase/fuid.h"
#include "framework/sdkbase/interfaceids.h"

// The interface ids the module holds as id objects, made from the id table.
// Constant-initialised: they exist before any object of the module.
namespace Tarvik {
namespace Fuid {

inline const FUID IActionHandler{Iid::IActionHandler};
inline const FUID IDeviceDependent{Iid::IDeviceDependent};
inline const FUID IProjectEditHook{Iid::IProjectEditHook};
inline const FUID IProjectNotification{Iid::IProjectNotification};
inline const FUID IProjectStorageNotification{Iid::IProjectStorageNotification};
inline const FUID IPlugController{Iid::IPlugController};
inline const FUID IViewBuilder{Iid::IViewBuilder};
inline const FUID IAudioStream{Iid::IAudioStream};
inline const FUID IAudioStreamAccessor{Iid::IAudioStreamAccessor};
inline const FUID IZuDevice{Iid::IZuDevice};
inline const FUID IZuHostAudioEvent{Iid::IZuHostAudioEvent};
inline const FUID IZuMox3HostTrack{Iid::IZuMox3HostTrack};
inline const FUID IZuMox3HostTransportDevice{Iid::IZuMox3HostTransportDevice};

} // namespace Fuid
} // namespace Tarvik
