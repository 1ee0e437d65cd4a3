/*
 * Describes the images as data and works out two things from a row: the size of its whole strip
 * and the file name of a scaled variant. imageTable pairs each name and geometry with a recipe, a
 * function that draws one frame; nothing is painted here. main checks the rows, turns each into a
 * job at scale 1 and, for WithDoubled, a second at scale 2, and the recipe runs once per frame of
 * each job. The same rows then give the resource list and the contact sheet, so the images keep
 * the table's order in both.
 */
#include "imagetable.h"

#include "paint.h"
#include "recipes.h"

using namespace recipe;

namespace {

// The direction says where frame i starts: with kDown at i * height below the top, with kAcross at
// i * width from the left. For a single frame both give the same image, and the one-frame rows
// simply use kDown.
constexpr Strip kDown = Strip::TopToBottom;
constexpr Strip kAcross = Strip::SideBySide;
// Makes main add a second job that runs the same recipe on a canvas twice as large, with the
// painter's unit still one device-independent pixel. The table's frame sizes are therefore the
// plain ones: a 30 x 30 button with two frames is written as 30 x 60 and, as the @2x file, as 60 x
// 120.
constexpr Variants k2x = Variants::WithDoubled;
// Taken by the about view and the threeFrameButton rows, which get the plain file only. Switching
// such a row to k2x would also write an @2x file, and a widget that sizes itself by image pixels
// would then come out twice as large.
constexpr Variants kPixels = Variants::PixelSized;

// The tool strips' buttons, which carry their caption.
const QSize kToolButton(85, 30);
// The transport glyph buttons of the old transport panel.
const QSize kTransportButton(30, 24);
// The stand-alone tool bar's glyph buttons.
const QSize kBarButton(30, 30);
// The old channel panels' captioned buttons.
const QSize kChannelButton(30, 16);
// The plug-in panels' three-frame buttons.
const QSize kRackButton(16, 14);
// The channel strips' and mixer strips' buttons.
const QSize kStripButton(21, 15);
// List and tree icons.
const QSize kIcon(16, 16);

} // namespace

// Gives the size of the whole strip in plain pixels, before any scale: render multiplies it by the
// job's scale to get the canvas. Only the strip's own direction is stretched by the frame count.
// trackPanKnob.png, 128 frames of 24 x 24 from top to bottom, gives 24 x 3072; RackMidiIn.png, 50
// frames of 14 x 14 side by side, gives 700 x 14.
QSize ImageRow::imageSize() const
{
    // The frame positions in render and drawTile follow the same rule, with no spacing between
    // frames, so a gap or border added here alone would put them at the wrong offsets. A frame
    // count of 0 gives an empty size; tableIsSound turns such rows away before an image is made.
    return strip == Strip::TopToBottom ? QSize(frameSize.width(), frameSize.height() * frames)
                                       : QSize(frameSize.width() * frames, frameSize.height());
}

QString scaledName(const QString& name, int scale)
{
    if (scale == 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("@%1x").arg(scale);
    // mid(dot) keeps the dot itself: for logo.png the dot is at 4, and logo, @2x and .png are
    // joined. Without a dot lastIndexOf gives -1, and the marker goes at the end.
    return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

// Builds a new vector with new recipe objects on each call, so main calls it once and hands the
// result on by reference. Its workers run recipes at the same time, and the plain and doubled jobs
// of one row share one recipe object; a recipe added here must therefore draw from its arguments
// and captured values and not change shared state.
QVector<ImageRow> imageTable()
{
    // Shared by the six glyph icons of the first group, from folder.png to eraser.png. Rows
    // further down name their colour themselves, so a change here does not reach them, not even
    // those that use paint::kAccent too.
    const QColor iconColour = paint::kAccent;
    // The braces fill ImageRow in the order of its members. A name may appear once only, the frame
    // count has to be at least 1, both sides of the frame size above 0 and the recipe set;
    // otherwise tableIsSound reports the row and main stops before writing an image. What a frame
    // shows is up to the recipe, which gets the index and the count: with 128 frames, position()
    // runs from 0 at frame 0 to 127 / 127 = 1 at the last, so changing a count also changes the
    // step between frames.
    return {
        // name, frames, frame size, strip, recipe, variants

        // Framework and editing.
        {"aboutview.png", 1, {420, 260}, kDown, aboutView(), kPixels},
        {"menuarrow.png", 1, {9, 9}, kDown, menuArrow(), k2x},
        {"checkmark.png", 1, {12, 12}, kDown, checkMark(), k2x},
        {"scissorsCursor.png", 1, {32, 32}, kDown, scissorsCursor(), k2x},
        {"eraserCursor.png", 1, {32, 32}, kDown, eraserCursor(), k2x},
        {"folder.png", 1, {24, 24}, kDown, icon(Glyph::Folder, iconColour), k2x},
        {"plus.png", 1, kIcon, kDown, icon(Glyph::Plus, iconColour), k2x},
        {"minus.png", 1, kIcon, kDown, icon(Glyph::Minus, iconColour), k2x},
        {"pointer.png", 1, kIcon, kDown, icon(Glyph::Pointer, iconColour), k2x},
        {"scissors.png", 1, kIcon, kDown, icon(Glyph::Scissors, iconColour), k2x},
        {"eraser.png", 1, kIcon, kDown, icon(Glyph::Eraser, iconColour), k2x},

        // The shell's backgrounds and pages.
        {"bg.png", 1, {1024, 730}, kDown, shellBackground(true), k2x},
        {"bg1.png", 1, {1024, 770}, kDown, shellBackground(false), k2x},
        {"toolbar.png", 1, {968, 34}, kDown, toolStrip(), k2x},
        {"mainbglarge.png", 1, {968, 573}, kDown, area(), k2x},
        {"mainsmallbg.png", 1, {200, 578}, kDown, area(), k2x},
        {"headerbg.png", 1, {764, 60}, kDown, header(), k2x},
        {"mainbg.png", 1, {764, 518}, kDown, area(), k2x},
        {"sliderbackground.png", 1, {12, 40}, kDown, sliderTrack(), k2x},
        {"logo.png", 2, {120, 36}, kDown, logoButton(), k2x},
        {"serverBusy.png", 2, {30, 14}, kDown, busyLight(), k2x},
        {"infotext.png", 1, {30, 14}, kDown, infoText(), k2x},

        // Tabs.
        {"tabSwitch.png", 2, {100, 20}, kDown, tabFace(), k2x},
        {"tabsaccount.png", 1, {200, 20}, kDown, tabRow({"Account"}, TabParts::Both), k2x},
        {"tabsprojects.png", 2, {200, 20}, kDown, tabRow({"Local", "Cloud"}, TabParts::Both), k2x},
        {"buddiesprojects.png", 3, {200, 20}, kDown,
         tabRow({"Search", "Buddies", "Project"}, TabParts::Background), k2x},
        {"buddiesprojectstext.png", 3, {200, 20}, kDown,
         tabRow({"Search", "Buddies", "Project"}, TabParts::Captions), k2x},

        // Two-frame buttons whose widgets write the caption.
        {"onoffbuttontab.png", 2, {230, 28}, kDown, faceButton(), k2x},
        {"onoffbuttontabextension.png", 2, {308, 28}, kDown, faceButton(), k2x},
        {"onoffbuttonsmall.png", 2, {70, 28}, kDown, faceButton(), k2x},
        {"onoffbuttontablong.png", 2, {360, 36}, kDown, faceButton(), k2x},
        {"onoffbutton.png", 2, {160, 28}, kDown, faceButton(), k2x},
        {"onoffbuttonlong.png", 2, {235, 28}, kDown, faceButton(), k2x},
        // Three buttons and a 448-pixel page fit the 540-pixel slide views.
        {"inspectorbutton.png", 2, {225, 22}, kDown, faceButton(), k2x},

        // Two-frame buttons that carry their glyph.
        {"cancelbutton.png", 2, {30, 30}, kDown, faceButton(Glyph::Close), k2x},
        {"checkbox.png", 2, {16, 16}, kDown, checkBox(), k2x},
        {"miniplayerstopplay.png", 2, {26, 26}, kDown, faceButton(Glyph::Play, Glyph::Stop), k2x},
        {"miniplayerfolder.png", 1, {26, 26}, kDown, iconOnFace(Glyph::Folder), k2x},
        {"startstop.png", 2, kBarButton, kDown, faceButton(Glyph::Play, Glyph::Stop), k2x},

        // Tool strips ("usertoolbox", "project", "buddies", "chat" and the
        // workspace's transport bar).
        {"login.png", 1, kToolButton, kDown, toolButton(Glyph::LogIn, "Log In"), k2x},
        {"logout.png", 1, kToolButton, kDown, toolButton(Glyph::LogOut, "Log Out"), k2x},
        {"forgetpassword.png", 1, kToolButton, kDown, toolButton(Glyph::Key, "Password"), k2x},
        {"createuser.png", 1, kToolButton, kDown, toolButton(Glyph::PersonPlus, "New User"), k2x},
        {"deleteuser.png", 1, {44, 30}, kDown, toolButton(Glyph::PersonMinus), k2x},
        {"createproject.png", 1, kToolButton, kDown, toolButton(Glyph::Plus, "Create"), k2x},
        {"deleteproject.png", 1, kToolButton, kDown, toolButton(Glyph::Close, "Delete"), k2x},
        {"downloadproject.png", 1, kToolButton, kDown, toolButton(Glyph::Download, "Download"), k2x},
        {"uploadproject.png", 1, kToolButton, kDown, toolButton(Glyph::Upload, "Upload"), k2x},
        {"saveproject.png", 1, kToolButton, kDown, toolButton(Glyph::Save, "Save"), k2x},
        {"loadproject.png", 1, kToolButton, kDown, toolButton(Glyph::Folder, "Load"), k2x},
        {"buddystates.png", 4, kToolButton, kDown, buddyStates(), k2x},
        {"searchbuddies.png", 1, kToolButton, kDown, toolButton(Glyph::Search, "Search"), k2x},
        {"projectsbuddies.png", 1, kToolButton, kDown, toolButton(Glyph::PersonPlus, "Invite"), k2x},
        {"chatbuddies.png", 1, kToolButton, kDown, toolButton(Glyph::Chat, "Chat"), k2x},
        {"covarewind.png", 1, kBarButton, kDown, toolButton(Glyph::Rewind), k2x},
        {"covawind.png", 1, kBarButton, kDown, toolButton(Glyph::Wind), k2x},
        {"covarecord.png", 1, kBarButton, kDown, toolButton(Glyph::Record), k2x},
        {"covamixer.png", 1, kToolButton, kDown, toolButton(Glyph::Mixer, "Mixer"), k2x},

        // Lists and trees.
        {"buddyonline.png", 1, kIcon, kDown, presence(true), k2x},
        {"buddyoffline.png", 1, kIcon, kDown, presence(false), k2x},
        {"buddy.png", 1, kIcon, kDown, icon(Glyph::Friends, paint::kCyan), k2x},
        {"invite.png", 1, kIcon, kDown, icon(Glyph::Envelope, paint::kAccent), k2x},
        {"messagereceived.png", 1, {20, 14}, kDown, icon(Glyph::Envelope, paint::kCyan), k2x},
        {"messagereceivedsmall.png", 1, {14, 10}, kDown, icon(Glyph::Envelope, paint::kCyan), k2x},
        {"tabmessagereceived.png", 1, {20, 14}, kDown, badge(Glyph::Envelope), k2x},
        {"branchclosed.png", 1, {12, 12}, kDown, branch(false), k2x},
        {"branchopen.png", 1, {12, 12}, kDown, branch(true), k2x},
        {"cloudicon.png", 1, {24, 24}, kDown, icon(Glyph::Cloud, paint::kAccent), k2x},
        {"houseicon.png", 1, {24, 24}, kDown, icon(Glyph::House, paint::kText), k2x},
        {"cloudup.png", 2, kIcon, kDown, stateIcon(Glyph::CloudUp), k2x},
        {"clouddown.png", 2, kIcon, kDown, stateIcon(Glyph::CloudDown), k2x},
        {"sortbuttons.png", 2, {16, 12}, kDown, sortButtons(), k2x},

        // Track headers and mixer strips.
        {"trackstrip.png", 2, {248, 40}, kDown, trackStrip(), k2x},
        {"mixerChannel.png", 2, {50, 297}, kDown, mixerStrip(), k2x},
        {"mute_button.png", 2, kStripButton, kDown, captionButton("M"), k2x},
        {"solo_button.png", 2, kStripButton, kDown, captionButton("S"), k2x},
        {"record_button.png", 2, kStripButton, kDown, faceButton(Glyph::Record), k2x},
        {"input_button.png", 2, kStripButton, kDown, captionButton("I"), k2x},
        {"trackmeter_back.png", 1, {150, 4}, kDown, meter(false), k2x},
        {"trackmeter.png", 1, {150, 4}, kDown, meter(true), k2x},
        {"vu_back.png", 1, {4, 170}, kDown, meter(false), k2x},
        {"vu_meter.png", 1, {4, 170}, kDown, meter(true), k2x},
        {"trackhandle.png", 1, {10, 17}, kDown, handle(), k2x},
        {"panorama_handle.png", 1, {6, 11}, kDown, handle(), k2x},
        {"fader.png", 1, {35, 20}, kDown, handle(), k2x},

        // The stand-alone tool bars and the old transport panel.
        {"cova_mixer.png", 2, kBarButton, kDown, faceButton(Glyph::Mixer), k2x},
        {"cova_mt.png", 2, kBarButton, kDown, faceButton(Glyph::Metronome), k2x},
        {"cova_erase.png", 2, kBarButton, kDown, faceButton(Glyph::Eraser), k2x},
        {"cova_undo.png", 2, kBarButton, kDown, faceButton(Glyph::Undo), k2x},
        {"cova_redo.png", 2, kBarButton, kDown, faceButton(Glyph::Redo), k2x},
        {"cova_save.png", 2, kBarButton, kDown, faceButton(Glyph::Save), k2x},
        {"transportPlay.png", 2, kTransportButton, kDown, faceButton(Glyph::Play), k2x},
        {"transportRewind.png", 2, kTransportButton, kDown, faceButton(Glyph::Rewind), k2x},
        {"transportWind.png", 2, kTransportButton, kDown, faceButton(Glyph::Wind), k2x},
        {"transportRecord.png", 2, kTransportButton, kDown, faceButton(Glyph::Record), k2x},
        {"transportCycle.png", 2, kTransportButton, kDown, faceButton(Glyph::Cycle), k2x},
        {"transportRTZ.png", 2, kTransportButton, kDown, faceButton(Glyph::ReturnToZero), k2x},
        {"transportMarker1.png", 2, kTransportButton, kDown, captionButton("M1"), k2x},
        {"transportMarker2.png", 2, kTransportButton, kDown, captionButton("M2"), k2x},
        {"transportSync.png", 2, kTransportButton, kDown, faceButton(Glyph::Sync), k2x},

        // The old channel panels, the partner mixer and the peer panel.
        {"trackMute.png", 2, kChannelButton, kDown, captionButton("Mute"), k2x},
        {"trackSolo.png", 2, kChannelButton, kDown, captionButton("Solo"), k2x},
        {"trackRecord.png", 2, kChannelButton, kDown, captionButton("Rec"), k2x},
        {"trackInput.png", 2, kChannelButton, kDown, captionButton("In"), k2x},
        {"output.png", 2, kChannelButton, kDown, captionButton("Out"), k2x},
        {"trackFx.png", 2, kChannelButton, kDown, captionButton("FX"), k2x},
        {"trackPanKnob.png", 128, {24, 24}, kDown, knob(KnobKind::Pan), k2x},
        {"overflowKnob.png", 26, {24, 24}, kDown, knob(KnobKind::Level), k2x},
        {"oldfaderback.png", 1, {40, 120}, kDown, faderTrack(QRectF(5.5, 6, 3, 108)), k2x},
        {"oldfaderhandle.png", 1, {12, 8}, kDown, handle(), k2x},
        {"oldfadermeter.png", 1, {4, 110}, kDown, meter(true), k2x},

        // The plug-in panels.
        {"PluginBackground.png", 1, {212, 14}, kDown, labelBackground(), k2x},
        {"PresetBackground.png", 1, {122, 14}, kDown, labelBackground(), k2x},
        {"DefaultEditoNameBg.png", 1, {50, 16}, kDown, labelBackground(), k2x},
        {"DefaultEditoValueBg.png", 1, {45, 16}, kDown, labelBackground(), k2x},
        {"DefaultEditoUnitBg.png", 1, {45, 16}, kDown, labelBackground(), k2x},
        {"drag.png", 3, kRackButton, kDown, threeFrameButton(Glyph::Grip, ThreeFrames::Drag), kPixels},
        {"PresetSave.png", 3, kRackButton, kDown, threeFrameButton(Glyph::Save, ThreeFrames::Flip), kPixels},
        {"RackPresetSave.png", 3, kRackButton, kDown, threeFrameButton(Glyph::Save, ThreeFrames::Flip),
         kPixels},
        {"RemovePlugIn.png", 3, kRackButton, kDown, threeFrameButton(Glyph::Close, ThreeFrames::Flip),
         kPixels},
        {"RackBypass.png", 3, kRackButton, kDown, threeFrameButton(Glyph::Power, ThreeFrames::DisabledOffOn),
         kPixels},
        {"Bypass.png", 3, kRackButton, kDown, threeFrameButton(Glyph::Power, ThreeFrames::DisabledOffOn),
         kPixels},
        {"Editor.png", 3, kRackButton, kDown, threeFrameButton(Glyph::Editor, ThreeFrames::DisabledOffOn),
         kPixels},
        {"RackEditor.png", 3, kRackButton, kDown,
         threeFrameButton(Glyph::Editor, ThreeFrames::DisabledOffOn), kPixels},
        {"rackRecord.png", 3, kRackButton, kDown,
         threeFrameButton(Glyph::Record, ThreeFrames::DisabledOffOn), kPixels},
        {"RackMidiIn.png", 50, {14, 14}, kAcross, activityLight(), k2x},
        {"faderback.png", 1, {150, 22}, kDown, faderTrack(QRectF(4, 9.5, 142, 3)), k2x},
        {"faderhandle.png", 1, {10, 20}, kDown, handle(), k2x},
        {"vuHorizontal.png", 43, {129, 2}, kAcross, segmentMeter(), k2x},
    };
}
