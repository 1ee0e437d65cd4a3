#pragma once

#include "framework/zuapplication.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class ZuMediaProject;
class ZuMediaProjectHandler;
class ZuMediaTrack;
class ZuMediaTrackView;
class ZuMediaWorkspace;
class ZuTransport;

namespace orvanta::test {

// The application of the editor tests: names the bundled skin.
class SkinApplication : public ZuApplication
{
public:
    QString pathFor(const QString& name, const QString& text) override;
};

// What the editor views need around a project: the start-up hooks, the
// transport (quantising off), the application, the shared project handler
// and its project in a temporary folder, whose user is "bob".
struct EditorWorld
{
    EditorWorld();
    // Drops the handler (with its project), the application and the transport.
    ~EditorWorld();
    // Without a transport from here on.
    void dropTransport();
    // Quantising on, to a grid of that many seconds.
    void quantize(double grid);

    QTemporaryDir dir;
    ZuTransport* transport = nullptr;
    std::unique_ptr<SkinApplication> application;
    ZuMediaProjectHandler* handler = nullptr;
    ZuMediaProject* project = nullptr;
};

// The canvas's lane of the track, or null.
ZuMediaTrackView* laneOf(ZuMediaWorkspace* canvas, ZuMediaTrack* track);

} // namespace orvanta::test
