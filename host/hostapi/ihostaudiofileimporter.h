#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostPath;

// Brings an audio file at a file location into the host.
class IHostAudioFileImporter : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostAudioFileImporter;

    // 4: kResultOk when the host takes the file at the location.
    virtual tresult importFile(IHostPath* location) = 0;
    // 5: the imported audio file, without a reference, or null.
    virtual FUnknown* importedFile() = 0;

protected:
    ~IHostAudioFileImporter() = default;
};

} // namespace Tarvik
