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

// The tree's rows in the window: the page at (28, 59), the tree 30 below
// it inside a one-pixel border, under a 30-pixel header; sorted by name.
constexpr int kTreeLeft = 28 + 1;
constexpr int kRowsTop = 59 + 30 + 1 + 30;
constexpr int kProjectRowHeight = 40;
constexpr int kTrackRowHeight = 26;
constexpr int kFirstSongTop = kRowsTop;
constexpr int kJamTop = kFirstSongTop + kProjectRowHeight;
constexpr int kSongTop = kJamTop + kProjectRowHeight;
constexpr int kRowsEnd = kSongTop + kProjectRowHeight + 2 * kTrackRowHeight;
constexpr int kProjectImageLeft = kTreeLeft + 230 - 36;
constexpr int kUploadLeft = kTreeLeft + 549 - 2 * 16 - 3;
constexpr int kStateTop = kProjectRowHeight / 2 - 8;
constexpr int kTreeRight = 28 + 725 - 2;
const QColor kLine(90, 96, 102);
const QColor kFill(37, 40, 45);

// alice's main view on the "Projects" tab.
SnapshotScene projectsPage()
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    auto* view = static_cast<CovaBasePlugView*>(createMainView(nullptr));
    SnapshotScene scene{view, [view] { delete view; }};
    CovaBaseProcess* process = view->processObject();
    ZuMediaProjectClient* client = process ? process->client() : nullptr;
    CloudSession* session = CloudSession::instance();
    if (!client || !session) {
        ADD_FAILURE() << "no client";
        return scene;
    }
    // Listed at log-in: bob's project with alice as a member.
    CloudStore& store = session->service().store();
    const qint64 jam = store.addProject(session->userId(kBob), QStringLiteral("Jam"));
    store.addMember(jam, session->userId(kAlice));
    if (!logIn(client, kAlice)) {
        ADD_FAILURE() << "no log-in";
        return scene;
    }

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
    {"social-projects",
     projectsPage,
     {
         colorProbe("private bar: start", QPoint(kTreeLeft + 3, kSongTop + 2), QColor(13, 219, 216)),
         colorProbe("private bar: end", QPoint(kTreeLeft + 3, kSongTop + kProjectRowHeight - 3), QColor(13, 189, 186)),
         colorProbe("shared bar: start", QPoint(kTreeLeft + 3, kFirstSongTop + 2), QColor(230, 119, 242)),
         colorProbe("shared bar: end", QPoint(kTreeLeft + 3, kFirstSongTop + kProjectRowHeight - 3),
                    QColor(230, 89, 212)),
         colorProbe("friends' bar: start", QPoint(kTreeLeft + 3, kJamTop + 2), QColor(207, 142, 44)),
         colorProbe("friends' bar: end", QPoint(kTreeLeft + 3, kJamTop + kProjectRowHeight - 3), QColor(207, 112, 14)),
         colorProbe("selection from x 0", QPoint(kTreeLeft, kSongTop + 1), QColor(47, 56, 65)),
         colorProbe("selection in the state column", QPoint(kTreeLeft + 400, kSongTop + 3), QColor(47, 56, 65)),
         imageProbe("house image", QPoint(kProjectImageLeft + 12, kSongTop + 8 + 12), "houseicon.png", QPoint(12, 12)),
         imageProbe("cloud image", QPoint(kProjectImageLeft + 12, kJamTop + 8 + 7), "cloudicon.png", QPoint(12, 7)),
         imageProbe("upload image: lower frame", QPoint(kUploadLeft + 8, kSongTop + kStateTop + 8), "cloudup.png",
                    QPoint(8, 16 + 8)),
         imageProbe("upload image: upper frame", QPoint(kUploadLeft + 8, kJamTop + kStateTop + 8), "cloudup.png",
                    QPoint(8, 8)),
         colorProbe("separator after the name", QPoint(kTreeLeft + 229, kRowsEnd + 20), kLine),
         colorProbe("separator after the owner", QPoint(kTreeLeft + 359, kRowsEnd + 20), kLine),
         colorProbe("separator after the state", QPoint(kTreeLeft + 549, kRowsEnd + 20), kLine),
         colorProbe("fill below the rows", QPoint(kTreeLeft + 300, kRowsEnd + 40), kFill),
         colorProbe("no separator after the size", QPoint(kTreeRight, kRowsEnd + 20), kFill),
     }},
});

} // namespace
} // namespace orvanta::test
