// The projects page's friends to invite (alice's own open project, the
// switch on, bob selected), the list layout with a cloud project selected,
// its header playing the project's audio file, and the preview player's
// browser.
#include "snapshots/snapshotpage.h"
#include "support/cloudsession.h"
#include "support/testwait.h"

#include "audio/zuaudiofileplayer.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguitableview.h"
#include "cova/shell/covabaseplugview.h"
#include "cova/shell/covabaseprocess.h"
#include "cova/shell/createmainview.h"
#include "cova/social/covafriendslistview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covaprojectheaderview.h"
#include "cova/social/covaprojectlistview.h"
#include "cova/social/covaprojecttabview.h"
#include "framework/qguivalue.h"
#include "framework/zuapplicationbase.h"
#include "views/zuaudiofilebrowser.h"
#include "views/zuaudiofileminiplayer.h"
#include "views/zuguimovie.h"
#include "views/zutablemodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPalette>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>


namespace orvanta::test {
namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
constexpr int kProjectsTab = 1;
// The page in the window, and the column beside the browser in the page.
constexpr int kPageLeft = 28;
constexpr int kPageTop = 59;
constexpr int kColumnLeft = kPageLeft + 732;
constexpr int kInviteFriendTop = kPageTop + 578;
// The list layout: list at (0, 60), header at (204, 38), 764 x 60; its
// frame and mini player in the second third (254 wide).
constexpr int kListTop = 34 + 20 + 6;
constexpr int kHeaderLeft = 204;
constexpr int kHeaderTop = 38;
constexpr int kFrameLeft = kHeaderLeft + 254 + 2;
constexpr int kPlayerLeft = kFrameLeft + 2;
constexpr int kPlayerTop = kHeaderTop + 2 + 2;
constexpr int kPlayerHeight = 60 - 8;


// A few slow waves across the strip.
constexpr double kToneFrequency = 3.0;

const QColor kWaveform(QStringLiteral("#80f0f0"));

// A colour as the waveform's 16-bit section pictures keep it.
QColor sectionColor(const QColor& color)
{
    QImage pixel(1, 1, QImage::Format_RGB16);
    pixel.fill(color);
    return pixel.pixelColor(0, 0);
}

// The waveform's centre line in the strip of 52 rows.
constexpr int kWaveformCentre = 24;

// The first paint starts the waveform's sections, which draw on their own
// threads once the peaks are read: the page is grabbed when the strip
// shows the waveform's centre line. The header may rebuild meanwhile (a
// queued log-in change): its strip is asked for each time.
void waitForWaveform(CovaProjectHeaderView* header)
{
    const QColor line = sectionColor(kWaveform);
    const bool drawn = spinUntil([header, line] {
        ZuAudioFileMiniPlayer* mini = header->miniPlayer();
        return mini && mini->grab().toImage().pixelColor(mini->width() / 2, kWaveformCentre) == line;
    });
    EXPECT_TRUE(drawn) << "no waveform";
}

// alice's main view on the "Projects" tab with her project "Invite Song"
// open, the friends to invite shown and bob selected.
SnapshotScene invitePage()
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    auto* view = static_cast<CovaBasePlugView*>(createMainView(nullptr));
    SnapshotScene scene{view, [view] { delete view; }};
    ZuMediaProjectClient* client = view->processObject() ? view->processObject()->client() : nullptr;
    if (!client || !logIn(client, kAlice)) {
        ADD_FAILURE() << "no log-in";
        return scene;
    }
    auto* page = view->findChild<CovaProjectTabView*>();
    if (!page || !page->inviteProjectButton() || !client->createProject(QStringLiteral("Invite Song"))) {
        ADD_FAILURE() << "no page or project";
        return scene;
    }
    view->tabStrip()->setCurrentIndex(kProjectsTab);
    view->show();
    QTest::mouseClick(page->inviteProjectButton(), Qt::LeftButton);
    CovaFriendsListView* friends = page->friendsList();
    friends->updateList();
    const QList<CovaFriendTableItem*> rows = friends->friendItems();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i)->text() == kBob)
            friends->selectionModel()->setCurrentIndex(friends->model()->index(i, 0),
                                                       QItemSelectionModel::ClearAndSelect);
    }
    return scene;
}

// The list layout of the projects tab, alice's cloud projects shown and
// "First Song" selected, with an audio file in its folder.
SnapshotScene listPage()
{
    CloudSession* session = CloudSession::instance();
    auto* client = session ? session->makeClient().release() : nullptr;
    auto* page = client ? new CovaProjectTabView(nullptr, client, nullptr, nullptr, false) : nullptr;
    SnapshotScene scene{page, [page, client] {
                            delete page;
                            delete client;
                        }};
    if (!client || !logIn(client, kAlice)) {
        ADD_FAILURE() << "no log-in";
        return scene;
    }
    page->setFixedSize(968, 616);
    QPalette ground = page->palette();
    ground.setColor(QPalette::Window, QColor(26, 28, 32));
    page->setPalette(ground);
    page->setAutoFillBackground(true);
    client->valueById(ZuMediaProjectClient::kLocalCloudProject)->setValue(1.0);
    CovaProjectListView* list = page->projectListView();
    int row = -1;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        if (list->model()->item(i, 0)->text() == QLatin1String(CloudSession::kProjectName))
            row = i;
    }
    const quint64 projectId = quint64(session->projectId());
    CovaProjectHeaderView probe(nullptr, client, projectId);
    if (row < 0 || !writeSineWave(probe.localAudioFile(), 2.0, kToneFrequency)) {
        ADD_FAILURE() << "no row or audio file";
        return scene;
    }
    list->table()->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    page->show();
    waitForWaveform(page->projectHeaderView());
    return scene;
}

// The header alone, editable, for a project of bob's alice is a member of
// and which has no audio file: the strip shows its black ground.
SnapshotScene headerPage()
{
    CloudSession* session = CloudSession::instance();
    auto* client = session ? session->makeClient().release() : nullptr;
    auto* header = client ? new CovaProjectHeaderView(nullptr, client, 0) : nullptr;
    SnapshotScene scene{header, [header, client] {
                            delete header;
                            delete client;
                        }};
    static qint64 projectId = 0;
    if (session && projectId == 0) {
        CloudStore& store = session->service().store();
        projectId = store.addProject(session->userId(kBob), QStringLiteral("Header Jam"));
        store.addMember(projectId, session->userId(kAlice));
    }
    if (!client || projectId <= 0 || !logIn(client, kAlice)) {
        ADD_FAILURE() << "no log-in";
        return scene;
    }
    client->cloudProjects();
    header->showProject(quint64(projectId));
    return scene;
}

// The browser of a folder of three files, the second chosen.
SnapshotScene browserPage()
{
    static QTemporaryDir folder;
    for (const char* name : {"bass.wav", "drums.wav", "keys.wav"})
        writeSineWave(folder.filePath(QLatin1String(name)), 0.5, kToneFrequency);
    auto* browser = new ZuAudioFileBrowser(folder.path(), nullptr, nullptr);
    SnapshotScene scene{browser, [browser] { delete browser; }};
    browser->setFixedSize(320, 200);
    browser->fileList()->list()->setCurrentRow(1);
    return scene;
}


const SnapshotRegistrar kProjectPages({
    {"social-projects-invite",
     invitePage,
     {imageProbe("switch drawn on", QPoint(kColumnLeft + 4, kPageTop + 4), "onoffbuttonlong.png", QPoint(4, 28 + 4)),
      imageProbe("\"Invite Friend\" enabled", QPoint(kColumnLeft + 4, kInviteFriendTop + 4), "onoffbuttonlong.png",
                 QPoint(4, 4))}},
    {"social-projects-list",
     listPage,
     {colorProbe("selected row", QPoint(100, kListTop + 2), QColor(8, 80, 208)),
      colorProbe("header frame", QPoint(kFrameLeft, kHeaderTop + 30), kWaveform),
      colorProbe("waveform's centre line", QPoint(kPlayerLeft + 100, kPlayerTop + kWaveformCentre),
                 sectionColor(kWaveform))}},
    {"social-projects-header",
     headerPage,
     {colorProbe("header frame", QPoint(254 + 2, 30), kWaveform),
      colorProbe("mini player ground", QPoint(254 + 4 + 10, 4 + kPlayerHeight / 2), Qt::black)}},
    {"audio-file-browser", browserPage, {colorProbe("chosen file", QPoint(100, 62), QColor(48, 140, 198))}},
});

} // namespace
} // namespace orvanta::test
