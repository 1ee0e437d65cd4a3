/*
 * Sets up and tears down what editor view tests run in, and looks up a track's lane on a canvas.
 * Hooks come first, then transport, application, handler and project; teardown deletes the handler
 * while application and transport still exist and releases the transport last.
 */
#include "editorworld.h"

#include "app/zustartuphooks.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zumediatrackview.h"
#include "views/zumediaworkspace.h"

namespace orvanta::test {

QString SkinApplication::pathFor(const QString& name, const QString& text)
{
    return name == QLatin1String("Skin") ? QStringLiteral(":/images/loxskin1.xml") : ZuApplication::pathFor(name, text);
}

EditorWorld::EditorWorld()
{
    installStartupHooks();
    transport = new ZuTransport;
    transport->valueById(ZuTransport::QuantizeEnabledId)->setValue(0.0);
    application = std::make_unique<SkinApplication>();
    handler = new ZuMediaProjectHandler(nullptr, nullptr);
    project = new ZuMediaProject;
    project->setProjectFolder(dir.path());
    project->setCurrentUserName(QStringLiteral("bob"));
    handler->setProject(project);
}

EditorWorld::~EditorWorld()
{
    delete handler;
    application.reset();
    dropTransport();
}

void EditorWorld::dropTransport()
{
    // Nulling the pointer below makes a second call harmless, so a test may drop the transport
    // early and the destructor can still call this.
    if (transport)
        transport->release();
    transport = nullptr;
}

void EditorWorld::quantize(double grid)
{
    // The value holds half the grid.
    transport->valueById(ZuTransport::QuantizeId)->setValue(grid / 2.0);
    // Switched on only after the size is set: a grid of 0.5 seconds is stored as 0.25.
    transport->valueById(ZuTransport::QuantizeEnabledId)->setValue(1.0);
}

ZuMediaTrackView* laneOf(ZuMediaWorkspace* canvas, ZuMediaTrack* track)
{
    for (ZuMediaTrackView* lane : canvas->lanes()) {
        if (lane->track() == track)
            return lane;
    }
    return nullptr;
}

} // namespace orvanta::test
