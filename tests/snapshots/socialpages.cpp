// The collaboration pages: the "Projects" tab with alice's private, shared
// and friend's projects, the private one open with an audio and a MIDI
// track after an undo point.
#include "snapshots/snapshotpage.h"
#include "support/cloudsession.h"

#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "cova/shell/covabaseplugview.h"
#include "cova/shell/covabaseprocess.h"
#include "cova/shell/createmainview.h"
#include "cova/social/covaprojecttreeview.h"
#include "framework/zuapplicationbase.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "views/zuguimovie.h"
#include "views/zumediaprojecttreeview.h"

#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
constexpr int kProjectsTab = 1;

// alice's main view on the "Projects" tab.
SnapshotScene projectsPage()
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    auto* view = static_cast<CovaBasePlugView*>(createMainView(nullptr));
    SnapshotScene scene{view, [view] { delete view; }};
    CovaBaseProcess* process = view->processObject();
    ZuMediaProjectClient* client = process ? process->client() : nullptr;
    CloudSession* session = CloudSession::instance();
    if (!client || !session || !logIn(client, kAlice)) {
        ADD_FAILURE() << "no logged-in client";
        return scene;
    }
    CloudStore& store = session->service().store();
    const qint64 jam = store.addProject(session->userId(kBob), QStringLiteral("Jam"));
    store.addMember(jam, session->userId(kAlice));

    ZuMediaProject* song = client->createProject(QStringLiteral("Song"));
    auto* browser = view->findChild<CovaProjectTreeView*>();
    if (!song || !browser) {
        ADD_FAILURE() << "no open project or no browser";
        return scene;
    }
    ZuMediaTrack* drums = song->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 11);
    drums->setName(QStringLiteral("Drums"));
    drums->setColor(QColor(200, 80, 60));
    ZuMediaTrack* keys = song->rootNode()->createSubTrack(ZuMediaTrack::kMidi, nullptr, 12);
    keys->setName(QStringLiteral("Keys"));
    keys->setColor(QColor(60, 140, 200));
    browser->updateList();
    song->addUndoPoint(QStringLiteral("Edit"));
    browser->treeView()->selectProjectItem(QStringLiteral("Song"), song->projectId());
    view->tabStrip()->setCurrentIndex(kProjectsTab);
    return scene;
}

const SnapshotRegistrar kSocialPages({
    {"social-projects", projectsPage, {}},
});

} // namespace
} // namespace orvanta::test
