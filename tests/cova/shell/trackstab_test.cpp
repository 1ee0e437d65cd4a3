// The "TRACKS" page: which tracks it lists, the switch in column 0 that
// takes a track out of the synchronisation and saves, and rebuilding.
#include "support/cloudsession.h"

#include "audio/zutransport.h"
#include "cloud/zumediaprojectclient.h"
#include "controls/controlimages.h"
#include "controls/zuguipanel.h"
#include "controls/zuguitableview.h"
#include "cova/shell/covatrackstableitem.h"
#include "cova/shell/covatrackstabview.h"
#include "framework/imagepath.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "views/zutablemodel.h"

#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);

// The tests add their tracks first and then pass the project to the handler, because the page
// fills its list when the handler's project changes.
class TracksTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CloudSession* session = CloudSession::instance();
        ASSERT_NE(session, nullptr);
        m_client = session->makeClient();
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
        m_transport = new ZuTransport;
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        // Made after the handler and before a project is set, so each test's setProject() reaches
        // a page that already exists.
        m_page = std::make_unique<CovaTracksTabView>(nullptr, m_client.get());
        ASSERT_TRUE(m_dir.isValid());
        m_project = new ZuMediaProject;
        // Gives the project a real path in the temporary directory, so that a save writes a file
        // savedExcluded() can load again.
        m_project->setFilePath(m_dir.filePath(QStringLiteral("song.mediaprj")));
    }

    void TearDown() override
    {
        // The page goes first, because it was given a bare pointer to the client and shows the
        // handler's project.
        m_page.reset();
        delete m_handler;
        m_transport->release();
        m_client.reset();
    }

    ZuMediaTrack* addTrack(int kind, const QString& name, const QString& owner)
    {
        ZuMediaTrack* track = m_project->createTrack(kind, nullptr, 0);
        track->setName(name);
        // The owner decides whether the page lists the track for the logged-in user.
        track->claimOwner(owner, 0);
        return track;
    }

    QStringList rows(int column) const
    {
        QStringList texts;
        for (ZuTableItem* item : m_page->model()->columnItems(column))
            texts.append(item->text());
        return texts;
    }

    // Gives 1 for a track that takes part in the synchronisation and 0 for one that is excluded.
    int syncType(int row) const
    {
        const QModelIndex index = m_page->model()->index(row, 0);
        return m_page->model()->data(index, kCovaTrackSyncRole).toInt();
    }

    // The exclusion flag of the first track in the saved project file.
    bool savedExcluded() const
    {
        // Loads the file as a second project, so the answer is what was written and not the state
        // in memory.
        ZuMediaProject* saved = ZuMediaProject::loadFromFile(m_project->filePath(), m_handler);
        EXPECT_NE(saved, nullptr);
        // ASSERT cannot be used in a function that returns a value, and EXPECT does not stop it,
        // so null needs its own way out.
        if (!saved)
            return false;
        const QList<ZuMediaTrack*> tracks = saved->allTracks(ZuMediaTrack::kAudio);
        // Read before release(), after which the tracks must not be used.
        const bool excluded = !tracks.isEmpty() && tracks.first()->isExcluded();
        saved->release();
        return excluded;
    }

    // The colour column 0 shows at the middle of its switch image.
    QRgb switchPixel(int row)
    {
        QImage image(64, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        const int width = m_page->paintDecoration(&painter, option, m_page->model()->index(row, 0));
        painter.end();
        EXPECT_GT(width, 0);
        QPixmap online;
        loadCachedPixmap(imagePath(QStringLiteral("buddyonline.png")), online);
        // The image is taken to begin half the returned width from the left edge, so its centre is
        // that plus half its own width. With an image 20 wide and a returned width of 8, x is 10 +
        // 4 = 14.
        const int x = online.width() / 2 + width / 2;
        return image.pixel(x, image.height() / 2);
    }

    // Takes the expected colour from the image file itself, so no colour is fixed in the test. The
    // two states can be told apart as long as the two images differ at their centre.
    static QRgb imageCentre(const char* name)
    {
        QPixmap pixmap;
        loadCachedPixmap(imagePath(QLatin1String(name)), pixmap);
        const QImage image = pixmap.toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }

    std::unique_ptr<ZuMediaProjectClient> m_client;
    ZuTransport* m_transport = nullptr;
    QPointer<ZuMediaProjectHandler> m_handler;
    std::unique_ptr<CovaTracksTabView> m_page;
    QTemporaryDir m_dir;
    ZuMediaProject* m_project = nullptr;
};

TEST_F(TracksTabTest, ListsTheUsersOwnAudioAndMidiTracks)
{
    addTrack(ZuMediaTrack::kAudio, QStringLiteral("Guitar"), kAlice);
    addTrack(ZuMediaTrack::kAudio, QStringLiteral("Bass"), kBob);
    addTrack(ZuMediaTrack::kMidi, QStringLiteral("Keys"), kAlice);
    addTrack(ZuMediaTrack::kInstrument, QStringLiteral("Synth"), kAlice);
    addTrack(ZuMediaTrack::kFolder, QStringLiteral("Group"), kAlice);
    ZuMediaTrack* excluded = addTrack(ZuMediaTrack::kAudio, QStringLiteral("Vocal"), kAlice);
    excluded->setExcluded(true);
    m_handler->setProject(m_project);

    EXPECT_EQ(m_page->shownProject(), m_project);
    // "Bass" is missing because it belongs to another user, "Synth" and "Group" because of their
    // kind. The excluded "Vocal" stays listed; otherwise it could not be switched back.
    const QStringList expected{QStringLiteral("Guitar"), QStringLiteral("Keys"), QStringLiteral("Vocal")};
    EXPECT_EQ(rows(0), expected);
    EXPECT_EQ(rows(1), expected);
    EXPECT_EQ(syncType(0), 1);
    EXPECT_EQ(syncType(2), 0);
    const QVariant type = m_page->model()->data(m_page->model()->index(0, 1), kCovaTrackSyncRole);
    // The role carries its own registered type and not a bare int, which the toInt() in syncType()
    // would hide.
    EXPECT_EQ(type.userType(), QMetaType::type("CovaTrackSyncType"));
    EXPECT_FALSE(m_page->model()->data(m_page->model()->index(0, 0), kCovaTrackSyncRole + 1).isValid());
    ZuTableItem* item = m_page->model()->item(0, 1);
    EXPECT_EQ(item->alignment(), int(Qt::AlignVCenter));
    EXPECT_EQ(item->foregroundColor(), m_project->allTracks(ZuMediaTrack::kAudio).first()->color());
}

TEST_F(TracksTabTest, ColumnZeroSwitchesDrawsAndSaves)
{
    ZuMediaTrack* track = addTrack(ZuMediaTrack::kAudio, QStringLiteral("Guitar"), kAlice);
    m_handler->setProject(m_project);
    // Saved once beforehand, so the project starts unmodified.
    ASSERT_TRUE(m_client->saveCurrentProject());
    ASSERT_FALSE(m_project->isModified());
    // A track that takes part shows buddyoffline.png and an excluded one buddyonline.png. The file
    // names suggest the opposite, so go by these checks when changing the drawing.
    EXPECT_EQ(switchPixel(0), imageCentre("buddyoffline.png"));

    // Column 1 holds the name; a press there must not switch anything.
    m_page->pressed(m_page->model()->index(0, 1));
    EXPECT_FALSE(track->isExcluded());
    EXPECT_EQ(syncType(0), 1);

    m_page->pressed(m_page->model()->index(0, 0));
    EXPECT_TRUE(track->isExcluded());
    EXPECT_EQ(syncType(0), 0);
    EXPECT_EQ(switchPixel(0), imageCentre("buddyonline.png"));
    // The test does not save between the press and this check, so the press itself has to write
    // the file.
    EXPECT_TRUE(savedExcluded());

    m_page->pressed(m_page->model()->index(0, 0));
    EXPECT_FALSE(track->isExcluded());
    EXPECT_EQ(syncType(0), 1);
    EXPECT_FALSE(savedExcluded());

    // Nothing for a press outside the rows.
    m_page->pressed(QModelIndex());
    m_page->pressed(m_page->model()->index(5, 0));
    EXPECT_FALSE(track->isExcluded());
}

TEST_F(TracksTabTest, AnUndoPointRebuildsTheList)
{
    ZuMediaTrack* track = addTrack(ZuMediaTrack::kAudio, QStringLiteral("Guitar"), kAlice);
    m_handler->setProject(m_project);
    track->setName(QStringLiteral("Lead"));
    track->setExcluded(true);
    // The page still shows the old name: changing a track directly does not rebuild the list, the
    // undo point does.
    EXPECT_EQ(rows(1), QStringList{QStringLiteral("Guitar")});
    m_project->addUndoPoint(QStringLiteral("Rename"));
    EXPECT_EQ(rows(1), QStringList{QStringLiteral("Lead")});
    EXPECT_EQ(syncType(0), 0);

    // Another project: the old one no longer rebuilds the page.
    auto* other = new ZuMediaProject;
    m_handler->setProject(other);
    EXPECT_TRUE(rows(0).isEmpty());
    // A null project has to be accepted and leaves the list empty.
    m_page->projectChanged(nullptr);
    EXPECT_TRUE(rows(0).isEmpty());
}

TEST_F(TracksTabTest, TheTableFillsTheArea)
{
    m_handler->setProject(m_project);
    // The table's area begins 9 pixels below the panel.
    EXPECT_EQ(m_page->area()->y(), m_page->panel()->height() + 9);
    EXPECT_EQ(m_page->tableView()->size(), m_page->area()->size());
    EXPECT_EQ(m_page->tableView()->font().pixelSize(), 16);
}

} // namespace
