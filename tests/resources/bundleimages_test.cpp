// The images that the shell, the views and the framework load by name are in
// the bundle, with their frames and their "@2x" variants.
#include "resources/skinfile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Direction in which the frames follow each other. Down stacks them, so the image height is
// divided by the frame count; Across sets them side by side, so the width is. With a single frame
// both give the same result.
enum Strip { Down, Across };
// Doubled demands an "@2x" file of exactly twice the size, while PixelSized demands that no such
// file exists.
enum Variant { Doubled, PixelSized };

// One row of the table that three of the tests below walk. Adding a row puts the image under the
// presence, size, variant and, from two frames on, distinctness checks at once.
struct Expected {
    const char* name;
    // Serves as a divisor, so it must be at least 1; a plain image counts as one frame.
    int frames;
    int width; // of one frame; 0 where no view fixes it
    // Height of one frame, not of the file: mixerChannel.png has 297 and two frames, so the file
    // must be 594 pixels high. Width and height are checked independently, so tabsprojects.png
    // with 200 and 0 has just its width checked.
    int height;
    Strip strip;
    Variant variant;
};

// Names and frame counts as the views use them; sizes where a view's
// geometry or the skin's layout fixes them.
const Expected kImages[] = {
    // Framework and editing.
    {"aboutview.png", 1, 0, 0, Down, PixelSized}, // the about view measures it in pixels
    {"menuarrow.png", 1, 0, 0, Down, Doubled},
    {"checkmark.png", 1, 0, 0, Down, Doubled},
    {"scissorsCursor.png", 1, 0, 0, Down, Doubled},
    {"eraserCursor.png", 1, 0, 0, Down, Doubled},
    {"folder.png", 1, 0, 0, Down, Doubled},
    {"plus.png", 1, 0, 0, Down, Doubled},
    {"minus.png", 1, 0, 0, Down, Doubled},
    {"pointer.png", 1, 0, 0, Down, Doubled},
    {"scissors.png", 1, 0, 0, Down, Doubled},
    {"eraser.png", 1, 0, 0, Down, Doubled},
    // The main frame and the pages.
    {"bg.png", 1, 1024, 730, Down, Doubled},
    {"bg1.png", 1, 1024, 770, Down, Doubled},
    {"toolbar.png", 1, 968, 34, Down, Doubled},
    {"mainbglarge.png", 1, 968, 573, Down, Doubled},
    {"mainsmallbg.png", 1, 200, 578, Down, Doubled},
    {"headerbg.png", 1, 764, 60, Down, Doubled},
    {"mainbg.png", 1, 764, 518, Down, Doubled},
    {"sliderbackground.png", 1, 12, 40, Down, Doubled},
    {"logo.png", 2, 0, 0, Down, Doubled},
    {"serverBusy.png", 2, 0, 0, Down, Doubled},
    {"infotext.png", 1, 0, 0, Down, Doubled},
    {"tabSwitch.png", 2, 0, 0, Down, Doubled},
    {"tabsaccount.png", 1, 200, 0, Down, Doubled},
    {"tabsprojects.png", 2, 200, 0, Down, Doubled},
    {"buddiesprojects.png", 3, 200, 0, Down, Doubled},
    {"buddiesprojectstext.png", 3, 200, 0, Down, Doubled},
    // Two-frame buttons.
    {"onoffbuttontab.png", 2, 230, 28, Down, Doubled},
    {"onoffbuttontabextension.png", 2, 308, 28, Down, Doubled},
    {"onoffbuttonsmall.png", 2, 70, 28, Down, Doubled},
    {"onoffbuttontablong.png", 2, 360, 36, Down, Doubled},
    {"onoffbutton.png", 2, 160, 28, Down, Doubled},
    {"onoffbuttonlong.png", 2, 235, 28, Down, Doubled},
    {"inspectorbutton.png", 2, 0, 0, Down, Doubled},
    {"cancelbutton.png", 2, 30, 30, Down, Doubled},
    {"checkbox.png", 2, 16, 16, Down, Doubled},
    {"miniplayerstopplay.png", 2, 26, 26, Down, Doubled},
    {"miniplayerfolder.png", 1, 0, 0, Down, Doubled},
    // Tool strips.
    {"login.png", 1, 85, 30, Down, Doubled},
    {"logout.png", 1, 85, 30, Down, Doubled},
    {"forgetpassword.png", 1, 85, 30, Down, Doubled},
    {"createuser.png", 1, 85, 30, Down, Doubled},
    {"deleteuser.png", 1, 44, 30, Down, Doubled},
    {"createproject.png", 1, 85, 30, Down, Doubled},
    {"deleteproject.png", 1, 85, 30, Down, Doubled},
    {"downloadproject.png", 1, 85, 30, Down, Doubled},
    {"uploadproject.png", 1, 85, 30, Down, Doubled},
    {"saveproject.png", 1, 85, 30, Down, Doubled},
    {"loadproject.png", 1, 85, 30, Down, Doubled},
    {"buddystates.png", 4, 85, 30, Down, Doubled},
    {"searchbuddies.png", 1, 85, 30, Down, Doubled},
    {"projectsbuddies.png", 1, 85, 30, Down, Doubled},
    {"chatbuddies.png", 1, 85, 30, Down, Doubled},
    // Lists and trees.
    {"buddyonline.png", 1, 0, 0, Down, Doubled},
    {"buddyoffline.png", 1, 0, 0, Down, Doubled},
    {"buddy.png", 1, 0, 0, Down, Doubled},
    {"invite.png", 1, 0, 0, Down, Doubled},
    {"messagereceived.png", 1, 0, 0, Down, Doubled},
    {"messagereceivedsmall.png", 1, 0, 0, Down, Doubled},
    {"tabmessagereceived.png", 1, 0, 0, Down, Doubled},
    {"branchclosed.png", 1, 0, 0, Down, Doubled},
    {"branchopen.png", 1, 0, 0, Down, Doubled},
    {"cloudicon.png", 1, 0, 0, Down, Doubled},
    {"houseicon.png", 1, 0, 0, Down, Doubled},
    {"cloudup.png", 2, 0, 0, Down, Doubled},
    {"clouddown.png", 2, 0, 0, Down, Doubled},
    {"sortbuttons.png", 2, 0, 0, Down, Doubled},
    // Channel strips and mixer strips.
    {"trackstrip.png", 2, 248, 40, Down, Doubled},
    {"mixerChannel.png", 2, 50, 297, Down, Doubled},
    {"mute_button.png", 2, 21, 15, Down, Doubled},
    {"solo_button.png", 2, 21, 15, Down, Doubled},
    {"record_button.png", 2, 21, 15, Down, Doubled},
    {"input_button.png", 2, 21, 15, Down, Doubled},
    {"trackmeter_back.png", 1, 150, 4, Down, Doubled},
    {"trackmeter.png", 1, 150, 4, Down, Doubled},
    {"vu_back.png", 1, 4, 170, Down, Doubled},
    {"vu_meter.png", 1, 4, 170, Down, Doubled},
    {"trackhandle.png", 1, 10, 17, Down, Doubled},
    {"panorama_handle.png", 1, 6, 11, Down, Doubled},
    {"fader.png", 1, 35, 20, Down, Doubled},
    // Skin images with their frames: two-frame and three-frame buttons,
    // the pan knob and the filmstrips.
    {"startstop.png", 2, 0, 0, Down, Doubled},
    {"cova_mixer.png", 2, 0, 0, Down, Doubled},
    {"cova_mt.png", 2, 0, 0, Down, Doubled},
    {"cova_erase.png", 2, 0, 0, Down, Doubled},
    {"cova_undo.png", 2, 0, 0, Down, Doubled},
    {"cova_redo.png", 2, 0, 0, Down, Doubled},
    {"cova_save.png", 2, 0, 0, Down, Doubled},
    {"trackMute.png", 2, 0, 0, Down, Doubled},
    {"trackSolo.png", 2, 0, 0, Down, Doubled},
    {"trackRecord.png", 2, 0, 0, Down, Doubled},
    {"trackInput.png", 2, 0, 0, Down, Doubled},
    {"output.png", 2, 0, 0, Down, Doubled},
    {"trackFx.png", 2, 0, 0, Down, Doubled},
    {"transportPlay.png", 2, 0, 0, Down, Doubled},
    {"drag.png", 3, 0, 0, Down, PixelSized},
    {"PresetSave.png", 3, 0, 0, Down, PixelSized},
    {"RackPresetSave.png", 3, 0, 0, Down, PixelSized},
    {"RemovePlugIn.png", 3, 0, 0, Down, PixelSized},
    {"RackBypass.png", 3, 0, 0, Down, PixelSized},
    {"Bypass.png", 3, 0, 0, Down, PixelSized},
    {"Editor.png", 3, 0, 0, Down, PixelSized},
    {"RackEditor.png", 3, 0, 0, Down, PixelSized},
    {"rackRecord.png", 3, 0, 0, Down, PixelSized},
    {"trackPanKnob.png", 128, 0, 0, Down, Doubled},
    {"RackMidiIn.png", 50, 0, 0, Across, Doubled},
    {"vuHorizontal.png", 43, 0, 0, Across, Doubled},
    // Label backgrounds take the label's size.
    {"PluginBackground.png", 1, 212, 14, Down, Doubled},
    {"PresetBackground.png", 1, 122, 14, Down, Doubled},
    {"DefaultEditoNameBg.png", 1, 50, 16, Down, Doubled},
    {"DefaultEditoValueBg.png", 1, 45, 16, Down, Doubled},
    {"DefaultEditoUnitBg.png", 1, 45, 16, Down, Doubled},
};

QString doubledName(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

} // namespace

TEST(BundleImages, EveryLoadedImageIsThereWithItsFrames)
{
    for (const Expected& e : kImages) {
        SCOPED_TRACE(e.name);
        const QImage image = skintest::bundleImage(QString::fromLatin1(e.name));
        // ASSERT returns from the test function, so the first image that does not load ends the
        // walk and the rows after it are not reached.
        ASSERT_FALSE(image.isNull());
        const int length = e.strip == Down ? image.height() : image.width();
        // Integer division would hide a remainder: a strip 61 pixels high with 2 frames would give
        // frames of 30 and lose a row without notice.
        EXPECT_EQ(length % e.frames, 0) << "frames of equal size";
        // A frame keeps the full extent across the strip and takes its share along it.
        // cancelbutton.png is 30 by 60 as a file and 30 by 30 as a frame.
        const QSize frame = e.strip == Down ? QSize(image.width(), image.height() / e.frames)
                                            : QSize(image.width() / e.frames, image.height());
        // With fewer pixels along the strip than frames the division gives 0. This matters most
        // for rows whose sizes are left open, as nothing below measures them.
        EXPECT_FALSE(frame.isEmpty());
        if (e.width > 0) {
            EXPECT_EQ(frame.width(), e.width);
        }
        if (e.height > 0) {
            EXPECT_EQ(frame.height(), e.height);
        }
    }
}

TEST(BundleImages, DoubledVariantsAreExactlyTwiceTheSize)
{
    for (const Expected& e : kImages) {
        SCOPED_TRACE(e.name);
        const QString name = doubledName(QString::fromLatin1(e.name));
        // Absence is the expected result here, so the resource path is asked directly instead of
        // loading an image. The row then ends, because there is no second size to compare.
        if (e.variant == PixelSized) {
            // A variant would double a widget that measures image pixels.
            EXPECT_FALSE(QFile::exists(QStringLiteral(":/images/") + name));
            continue;
        }
        const QImage plain = skintest::bundleImage(QString::fromLatin1(e.name));
        const QImage doubled = skintest::bundleImage(name);
        ASSERT_FALSE(doubled.isNull());
        // Whole files are compared, so the strip direction plays no part. onoffbutton.png has two
        // frames of 160 by 28, so the file is 160 by 56 and its variant must be 320 by 112.
        EXPECT_EQ(doubled.size(), plain.size() * 2);
    }
}

TEST(BundleImages, MetersPairLitAndUnlitOfEqualSize)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"trackmeter_back.png", "trackmeter.png"},
        {"vu_back.png", "vu_meter.png"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.first);
        const QImage unlit = skintest::bundleImage(QString::fromLatin1(pair.first));
        const QImage lit = skintest::bundleImage(QString::fromLatin1(pair.second));
        // The two images of a pair must match in size, whatever that size is; the figures
        // themselves are checked through kImages.
        EXPECT_EQ(unlit.size(), lit.size());
        // QImage compares by content, so a copy of the same picture under the second name fails.
        // Two null images would agree in size above, but they are also equal and fail here.
        EXPECT_NE(unlit, lit);
    }
}

TEST(BundleImages, FilmstripFramesAreDistinct)
{
    // A filmstrip shows its value: no two positions may look alike.
    for (const Expected& e : kImages) {
        // A single frame has no neighbour to compare with.
        if (e.frames < 2)
            continue;
        SCOPED_TRACE(e.name);
        const QImage image = skintest::bundleImage(QString::fromLatin1(e.name));
        // The same division as in EveryLoadedImageIsThereWithItsFrames, which also checks that it
        // leaves no remainder.
        const QSize frame = e.strip == Down ? QSize(image.width(), image.height() / e.frames)
                                            : QSize(image.width() / e.frames, image.height());
        QVector<QImage> frames;
        // Frame i starts i frame lengths along the strip. For trackstrip.png, with frames of 248
        // by 40, frame 1 is cut from the point 0, 40; for an Across strip the offset goes into x
        // instead.
        for (int i = 0; i < e.frames; ++i)
            frames.append(image.copy(e.strip == Down ? QRect(QPoint(0, i * frame.height()), frame)
                                                     : QRect(QPoint(i * frame.width(), 0), frame)));
        // Each frame is compared with the one before it, which makes 127 comparisons for the 128
        // frames of trackPanKnob.png. Starting at 1 keeps i - 1 inside the vector.
        for (int i = 1; i < frames.size(); ++i)
            EXPECT_NE(frames.at(i), frames.at(i - 1)) << "frame " << i;
    }
}

TEST(BundleImages, HandlesAreTranslucentAroundTheirCap)
{
    for (const char* name : {"trackhandle.png", "panorama_handle.png", "fader.png"}) {
        SCOPED_TRACE(name);
        const QImage image = skintest::bundleImage(QString::fromLatin1(name));
        // An alpha channel alone does not prove translucency, since each of its pixels may still
        // be opaque. That is why the corner pixel is read as well.
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_LT(qAlpha(image.pixel(0, 0)), 255) << "a rounded corner lets the track show";
    }
}
