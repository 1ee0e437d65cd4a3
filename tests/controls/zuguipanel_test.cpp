// Skin panels: reading skin files through the cache, finding the named panel,
// and leaving the panel untouched on unreadable skins.
#include "controls/zuguipanel.h"
#include "framework/imagepath.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray kSkin = "<xml><ZuGuiPanel><group><object name=\"transport\"/></group>"
                         "<object name=\"mixer\"/></ZuGuiPanel></xml>";

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(ZuGuiPanel, StartsHiddenWithoutDesignSize)
{
    ZuGuiPanel panel(nullptr);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.designSize(), QSize(-1, -1));
    EXPECT_EQ(panel.handler(), nullptr);
    EXPECT_EQ(static_cast<ZuObject&>(panel).name(), QStringLiteral("ZuGuiPanel"));
}

TEST(ZuGuiPanel, BuildsNamedPanelsFromSkinText)
{
    struct Case {
        const char* label;
        QByteArray skin;
        QString panelName;
        bool built;
        bool touched; // size fixed and shown although the name is missing
    };
    const Case cases[] = {
        {"panel at any depth", kSkin, "transport", true, true},
        {"second panel", kSkin, "mixer", true, true},
        {"names compare exactly", kSkin, "Mixer", false, true},
        {"empty text", QByteArray(), "mixer", false, false},
        {"not xml", "<xml><ZuGuiPanel>", "mixer", false, false},
        {"no panel element", "<xml><object name=\"mixer\"/></xml>", "mixer", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZuGuiPanel panel(nullptr);
        EXPECT_EQ(panel.buildFromSkin(c.skin, c.panelName, true), c.built);
        EXPECT_EQ(panel.isVisible(), c.touched);
        EXPECT_EQ(panel.designSize(), c.touched ? QSize(0, 0) : QSize(-1, -1));
    }
    ZuGuiPanel hidden(nullptr);
    EXPECT_TRUE(hidden.buildFromSkin(kSkin, "mixer", false));
    EXPECT_FALSE(hidden.isVisible());
}

TEST(ZuGuiPanel, FirstSkinFileIsCachedUntilReleased)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("first.xml");
    const QString second = dir.filePath("second.xml");
    writeFile(first, kSkin);
    writeFile(second, kSkin);
    ZuGuiPanel::releaseSkinCache();

    ZuGuiPanel panel(nullptr);
    EXPECT_FALSE(panel.buildFromFile(dir.filePath("missing.xml"), "mixer", false));
    EXPECT_FALSE(panel.buildFromFile(QString(), "mixer", false));
    EXPECT_TRUE(panel.buildFromFile(first, "mixer", false));
    EXPECT_TRUE(panel.buildFromFile(second, "mixer", false));

    // The first file is served from the cache, the second read each time.
    QFile::remove(first);
    writeFile(second, "<xml><ZuGuiPanel/></xml>");
    EXPECT_TRUE(panel.buildFromFile(first, "mixer", false));
    EXPECT_FALSE(panel.buildFromFile(second, "mixer", false));

    ZuGuiPanel::releaseSkinCache();
    EXPECT_FALSE(panel.buildFromFile(first, "mixer", false));
    ZuGuiPanel::releaseSkinCache();
}

TEST(ZuGuiPanel, ImagePathNamesTheResource)
{
    EXPECT_EQ(imagePath("loxskin1.xml"), QStringLiteral(":/images/loxskin1.xml"));
    EXPECT_EQ(imagePath(QString()), QStringLiteral(":/images/"));
}
