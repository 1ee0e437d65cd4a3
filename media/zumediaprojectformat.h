#pragma once

// Names and values of the media project document that readers outside the
// model (such as the local cloud service) need, so both read one format.
namespace ZuMediaProjectFormat {

// Class names of the project node and of its track nodes.
constexpr char kProjectClass[] = "ZuMediaProject";
constexpr char kTrackClass[] = "ZuMediaTrack";
constexpr char kClipClass[] = "ZuMediaClip";
// The node name of the project's first track, the root of its tracks.
constexpr char kRootTrackName[] = "Root";

// The suffix of a project's document file, locally and on the service.
constexpr char kProjectFileSuffix[] = ".mediaprj";

// Attribute of the project's properties: its cloud project id.
constexpr char kProjectIdAttribute[] = "mediaIDprojectID";
// Attribute of the project's properties: its last modification day.
constexpr char kModificationDateAttribute[] = "modificationDate";
constexpr char kModificationDateFormat[] = "yyyyMMdd";
// Attribute of a clip's properties: its stored media path.
constexpr char kMediaFileAttribute[] = "mediaFile";
// Attribute of a track's properties: its type.
constexpr char kTrackTypeAttribute[] = "mediaTrackType";

// Track types, single bits.
constexpr int kAudioTrack = 2;
constexpr int kVideoTrack = 4;
constexpr int kMidiTrack = 8;
constexpr int kFolderTrack = 16;
constexpr int kInstrumentTrack = 32;
// A mask that selects every type.
constexpr int kAllTrackTypes = 0xFFFFFFF;

} // namespace ZuMediaProjectFormat
