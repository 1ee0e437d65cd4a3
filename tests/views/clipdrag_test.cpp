// What a drag of selected clips carries and shows: the region list and the
// URLs read back by the model's drag reader, and the drag image.
#include "audio/files/zumediafile.h"
#include "audio/zutestwave.h"
#include "framework/zunodebase.h"
#include "media/mediafixtures.h"
#include "media/zumediaclip.h"
#include "media/zumediadrag.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "support/testnodes.h"
#include "views/clipdrag.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

using orvanta::test::NodePtr;

constexpr double kRate = 44100.0;
const QString kOpening = QStringLiteral("<?xml version=\"1.0\"?><mox-xml version=\"1.0\">");
const QString kClosing = QStringLiteral("</mox-xml>");

class ClipDragTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_project.reset(new ZuMediaProject);
        m_project->setProjectFolder(m_dir.path());
        m_audio = m_project->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        m_midi = m_project->rootNode()->createSubTrack(ZuMediaTrack::kMidi, nullptr, 0);
    }

    ZuMediaClip* audioClip(const QString& name, double offset, double duration)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(orvanta::test::writeCodedWave(path, 1, qint64(4 * kRate), kRate));
        ZuMediaClip* clip = m_audio->createClip(ZuMediaFile::kAudio);
        clip->setMediaFile(path);
        clip->setTimes(0.0, duration, offset);
        return clip;
    }

    ZuMediaClip* midiClip()
    {
        const QString path = m_dir.filePath("tune.mid");
        EXPECT_TRUE(orvanta::test::writeBytes(path, orvanta::test::midiFileBytes({0.0, 0.5}, 1.0)));
        ZuMediaClip* clip = m_midi->createClip(ZuMediaFile::kMidi);
        clip->setMediaFile(path);
        clip->setTimes(0.0, 1.0, 0.0);
        return clip;
    }

    QTemporaryDir m_dir;
    NodePtr<ZuMediaProject> m_project;
    ZuMediaTrack* m_audio = nullptr;
    ZuMediaTrack* m_midi = nullptr;
};

} // namespace

TEST_F(ClipDragTest, RegionListAndUrlsReadBackWhole)
{
    ZuMediaClip* take = audioClip("take.wav", 1.5, 2.0);
    ZuMediaClip* tune = midiClip();
    // A folder name that would break the list, or forge a region, were it
    // not escaped (file names themselves are cleaned).
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("a&b</filename><region>"));
    ZuMediaClip* odd = audioClip("a&b</filename><region>/x.wav", 0.0, 1.0);
    ZuNodeBase::setNextNodeId(777);

    const QString list = clipdrag::regionList({take, tune, odd});
    EXPECT_TRUE(list.startsWith(kOpening + "<region id=\"777\"><filename>"));
    EXPECT_TRUE(list.endsWith(kClosing));
    EXPECT_FALSE(list.contains(QLatin1Char('\n')));
    const QList<ZuMediaDragItem> regions = ZuMediaDrag::decodeRegionList(list);
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(regions[0].fileName, take->absoluteMediaFilePath());
    EXPECT_EQ(regions[0].start, 66150);
    EXPECT_EQ(regions[0].end, 154350);
    EXPECT_EQ(regions[1].fileName, odd->absoluteMediaFilePath());
    EXPECT_EQ(regions[1].start, 0);
    EXPECT_EQ(regions[1].end, qint64(kRate));

    // The URLs follow the regions; the MIDI clip gives neither.
    std::unique_ptr<QMimeData> data(clipdrag::mimeData({take, tune, odd}));
    EXPECT_EQ(data->text(), list);
    EXPECT_EQ(data->urls(), QList<QUrl>({QUrl::fromLocalFile(take->absoluteMediaFilePath()),
                                         QUrl::fromLocalFile(odd->absoluteMediaFilePath())}));
    const QList<ZuMediaDragItem> items = ZuMediaDrag::decodeMimeData(data.get());
    EXPECT_EQ(items.size(), 4);

    // A drag of MIDI clips only: the list opens and closes, and no URL.
    EXPECT_EQ(clipdrag::regionList({tune}), kOpening + kClosing);
    EXPECT_TRUE(clipdrag::urls({tune}).isEmpty());
    // An audio clip without a readable file gives none either.
    ZuMediaClip* bare = m_audio->createClip(ZuMediaFile::kAudio);
    bare->setMediaFile(m_dir.filePath("missing.wav"));
    EXPECT_EQ(clipdrag::regionList({bare}), kOpening + kClosing);
}

TEST_F(ClipDragTest, ImageOutlinesAndFillsEveryClip)
{
    // Two clips on two lanes, in canvas coordinates.
    const QList<QRect> rects{QRect(QPoint(100, 10), QPoint(199, 50)), QRect(QPoint(150, 63), QPoint(300, 103))};
    const clipdrag::Image image = clipdrag::image(rects, {"Kick", "Snare"}, QPoint(20, 5));
    ASSERT_FALSE(image.pixmap.isNull());
    EXPECT_EQ(image.pixmap.size(), QSize(202, 95));
    EXPECT_EQ(image.hotSpot, QPoint(20, 5));
    const QImage picture = image.pixmap.toImage();
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
               && std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
    };
    // The fill over the ground: source-over of two half-transparent colours.
    const QColor fillOverGround(152, 117, 107, 191);
    const struct
    {
        const char* what;
        QPoint at;
        QColor color;
    } probes[] = {
        {"first clip's outline", QPoint(0, 20), QColor(Qt::red)},
        // The outline takes the column after the clip's last, as the pen does.
        {"first clip's right outline", QPoint(100, 20), QColor(Qt::red)},
        {"second clip's outline", QPoint(50, 53), QColor(Qt::red)},
        {"second clip's bottom outline", QPoint(120, 94), QColor(Qt::red)},
        {"first clip's fill", QPoint(90, 35), fillOverGround},
        {"ground beside the clips", QPoint(180, 10), clipdrag::kImageGround},
        {"margin inside the outline", QPoint(1, 20), clipdrag::kImageGround},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.what);
        const QColor got = picture.pixelColor(probe.at);
        EXPECT_TRUE(near(got, probe.color)) << got.name(QColor::HexArgb).toStdString();
    }

    // A block taller than the cap is scaled down as a whole, the hot spot alike.
    const QList<QRect> tall{QRect(0, 0, 1000, 8191)};
    const clipdrag::Image capped = clipdrag::image(tall, {"Long"}, QPoint(400, 4096));
    EXPECT_LE(capped.pixmap.height(), clipdrag::kMaxImageSide);
    EXPECT_LE(capped.pixmap.width(), clipdrag::kMaxImageSide);
    EXPECT_NEAR(capped.pixmap.width(), 1001 * 2048.0 / 8192, 1);
    EXPECT_EQ(capped.hotSpot, QPoint(100, 1024));
    EXPECT_TRUE(near(capped.pixmap.toImage().pixelColor(100, 1000), fillOverGround));

    EXPECT_TRUE(clipdrag::image({}, {}, QPoint()).pixmap.isNull());
}
