// The bundled panel skin "loxskin1.xml": its templates and panels in order,
// with their types, defaults, bound values, settings and conditions, and
// the images it names.
#include "resources/skinfile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<const char*, const char*>>;

// Expected content of one "guiObject" element. The strings are literals, so the raw pointers stay
// valid for the whole run.
struct Template {
    const char* name;
    const char* type;
    // Attributes that must be present with exactly these values. The comparison goes from this
    // list to the element, so further attributes in the skin do not fail the test.
    Settings defaults;
};

// The plug-in label templates share their text colours and frame.
Settings pluginLabel(Settings own)
{
    // The parameter is a copy, so appending leaves the caller's list alone. pluginMenu passes four
    // settings and gets seven back: its own first, then the three shared ones.
    own.insert(own.end(), {{"textColor", "#aaaae1"}, {"shadowColor", "#03aefd"}, {"frame", "1"}});
    return own;
}

// The position in this list is part of the expectation, as entry i is compared with the i-th
// template of the skin. A template inserted in the middle of the skin needs its row at the same
// place here.
const std::vector<Template> kTemplates = {
    {"labelEdit", "QGuiLabel",
     {{"width", "120"}, {"height", "16"}, {"textColor", "#e9f5ff"}, {"shadowColor", "#101418"}, {"frame", "1"},
      {"align", "left"}, {"textEditEnabled", "true"}}},
    {"label", "QGuiLabel",
     {{"width", "120"}, {"height", "16"}, {"textColor", "#e9f5ff"}, {"shadowColor", "#101418"}, {"frame", "1"},
      {"align", "left"}, {"textEditEnabled", "false"}}},
    {"pluginMenu", "QBackgroundLabel",
     pluginLabel({{"width", "212"}, {"height", "14"}, {"fileName", "PluginBackground.png"}, {"align", "left"}})},
    {"presetMenu", "QBackgroundLabel",
     pluginLabel({{"width", "122"}, {"height", "14"}, {"fileName", "PresetBackground.png"}, {"align", "left"}})},
    {"midiMenu", "QBackgroundLabel",
     pluginLabel({{"width", "122"}, {"height", "14"}, {"fileName", "PresetBackground.png"}, {"align", "left"}})},
    {"rackPresetMenu", "QBackgroundLabel",
     pluginLabel({{"width", "122"}, {"height", "14"}, {"fileName", "PresetBackground.png"}, {"align", "left"}})},
    {"editorName", "QBackgroundLabel",
     pluginLabel({{"width", "50"}, {"height", "16"}, {"fileName", "DefaultEditoNameBg.png"}, {"align", "center"}})},
    {"valueName", "QBackgroundLabel",
     pluginLabel({{"width", "45"}, {"height", "16"}, {"fileName", "DefaultEditoValueBg.png"}, {"align", "center"}})},
    {"unitName", "QBackgroundLabel",
     pluginLabel({{"width", "45"}, {"height", "16"}, {"fileName", "DefaultEditoUnitBg.png"}, {"align", "center"}})},
    {"midiInputMenu", "QBackgroundLabel",
     pluginLabel({{"width", "132"}, {"height", "16"}, {"backgroundColor", "#101020"}, {"align", "center"}})},
    {"midiOutputMenu", "QBackgroundLabel",
     pluginLabel({{"width", "176"}, {"height", "16"}, {"backgroundColor", "#101020"}, {"align", "center"}})},
    {"dragButton", "QDragButton", {{"fileName", "drag.png"}}},
    {"presetButton", "QFlipButton", {{"fileName", "PresetSave.png"}}},
    {"saveLoadButton", "QFlipButton", {{"fileName", "RackPresetSave.png"}}},
    {"removeButton", "QFlipButton", {{"fileName", "RemovePlugIn.png"}}},
    {"removeMidiButton", "QFlipButton", {{"fileName", "RemovePlugIn.png"}}},
    {"rackRemoveButton", "QFlipButton", {{"fileName", "RemovePlugIn.png"}}},
    {"muteButton", "QGuiOnOffButton", {{"fileName", "trackMute.png"}}},
    {"soloButton", "QGuiOnOffButton", {{"fileName", "trackSolo.png"}}},
    {"recordButton", "QGuiOnOffButton", {{"fileName", "trackRecord.png"}}},
    {"inputButton", "QGuiOnOffButton", {{"fileName", "trackInput.png"}}},
    {"outputButton", "QGuiOnOffButton", {{"fileName", "output.png"}}},
    {"moxButton", "QGuiOnOffButton", {{"fileName", "trackFx.png"}}},
    {"rackByPassButton", "QGuiDisabledOffOnButton", {{"fileName", "RackBypass.png"}}},
    {"byPassButton", "QGuiDisabledOffOnButton", {{"fileName", "Bypass.png"}}},
    {"moxEditorButton", "QGuiDisabledOffOnButton", {{"fileName", "Editor.png"}}},
    {"rackMoxEditorButton", "QGuiDisabledOffOnButton", {{"fileName", "RackEditor.png"}}},
    {"recordRackButton", "QGuiDisabledOffOnButton", {{"fileName", "rackRecord.png"}}},
    {"channelPanKnob", "ZuGuiPanKnob", {{"fileName", "trackPanKnob.png"}, {"numMaps", "128"}}},
    {"rackMidiIn", "QGuiMovie", {{"fileName", "RackMidiIn.png"}, {"numMaps", "50"}, {"horizontal", "1"}}},
    {"fader", "QGuiFader",
     {{"faderHandle", "fader.png"}, {"faderBack", ""}, {"width", "35"}, {"height", "192"}, {"expScale", "1"}}},
    {"horfader", "QGuiFader",
     {{"faderHandle", "trackhandle.png"}, {"faderBack", ""}, {"width", "161"}, {"height", "17"}, {"expScale", "1"}}},
    {"panfader", "QGuiFader",
     {{"faderHandle", "panorama_handle.png"}, {"faderBack", ""}, {"width", "42"}, {"height", "11"}}},
};

// Expected content of one "item" element inside a panel.
struct Item {
    // Compared with the attribute as written in the skin, so it is either a widget type such as
    // "QGuiLabel" or the name of a template such as "horfader".
    const char* type;
    const char* value; // "" for none
    Settings settings; // "condition" among them when the item has one
};

// A panel with its items in the order of the skin. Both the panel's place in kPanels and each
// item's place in the list are compared.
struct Panel {
    const char* name;
    std::vector<Item> items;
};

const Settings kPush = {{"pushStyle", "true"}};
// For buttons that must have both the push style and the dimming when disabled, such as those of
// the project, chat and usertoolbox panels. kPanels copies these shared lists, so they have to be
// defined above it.
const Settings kPushDimmed = {{"pushStyle", "true"}, {"disabledOpacity", "0.3"}};
// Dimming without the push style. Leaving "pushStyle" out of a list does not test that it is
// absent; the entries in kNotPush do that for the items using this list.
const Settings kDimmed = {{"disabledOpacity", "0.3"}};
// Shared by the name labels of audiochannel and midichannel, so a change here changes the
// expectation for both.
const Settings kStripName = {{"width", "155"}, {"height", "15"}, {"textColor", "#809090"}, {"textEditEnabled", "true"},
                             {"fontSize", "8"}};

// An item with an empty settings list is still checked for its type, its value and the absence of
// a condition. An attribute that is in the skin but not listed here goes unchecked, apart from
// "condition" and the flags covered by kNotPush.
const std::vector<Panel> kPanels = {
    {"transport",
     {{"QGuiOnOffButton", "Play", {{"toolTip", "Start playback"}}},
      {"QGuiOnOffButton", "Rewind", {{"pushStyle", "true"}, {"toolTip", "Rewind"}}},
      {"QGuiOnOffButton", "Wind", {{"pushStyle", "true"}, {"toolTip", "Fast forward"}}},
      {"QGuiOnOffButton", "Record", {{"toolTip", "Record"}}},
      {"QGuiOnOffButton", "Cycle", {{"toolTip", "Loop"}}},
      {"QGuiOnOffButton", "RTZ", {{"pushStyle", "true"}, {"toolTip", "Return to zero"}}},
      {"QGuiOnOffButton", "GotoMarker1", {{"pushStyle", "true"}, {"toolTip", "Marker 1"}}},
      {"QGuiOnOffButton", "GotoMarker2", {{"pushStyle", "true"}, {"toolTip", "Marker 2"}}},
      {"QGuiOnOffButton", "SyncToHost", {{"condition", "isPlugin"}, {"toolTip", "Sync to host"}}}}},
    {"covatoolbar",
     {{"QGuiOnOffButton", "Mixer", {{"fileName", "cova_mixer.png"}, {"toolTip", "Show/Hide mixer"}}},
      {"QGuiOnOffButton", "Metronome", {{"fileName", "cova_mt.png"}, {"toolTip", "Activate Metronome"}}}}},
    {"covatoolbarediting",
     {{"QGuiOnOffButton", "Erase", {{"fileName", "cova_erase.png"}, {"pushStyle", "true"}}},
      {"QGuiOnOffButton", "Undo", {{"fileName", "cova_undo.png"}, {"pushStyle", "true"}}},
      {"QGuiOnOffButton", "Redo", {{"fileName", "cova_redo.png"}, {"pushStyle", "true"}}},
      {"QGuiOnOffButton", "Save", {{"fileName", "cova_save.png"}, {"pushStyle", "true"}}}}},
    {"rack",
     {{"recordRackButton", "RackRecord", {}},
      {"rackByPassButton", "Bypass", {}},
      {"saveLoadButton", "SaveLoad", {}},
      {"dragButton", "RackDragButton", {}},
      {"rackRemoveButton", "Remove", {}},
      {"rackMoxEditorButton", "MOXEditor", {}},
      {"rackPresetMenu", "PresetName", {}}}},
    {"plugin",
     {{"rackByPassButton", "Bypass", {}},
      {"removeButton", "Remove", {}},
      {"moxEditorButton", "MOXEditor", {}},
      {"pluginMenu", "SlotName", {}},
      {"dragButton", "DragButton", {}},
      {"presetMenu", "PresetName", {}},
      {"presetButton", "PresetButton", {}},
      {"presetMenu", "MidiMenu", {}},
      {"rackMidiIn", "MidiIn", {}},
      {"removeMidiButton", "RemoveMidiIn", {}}}},
    {"plugineditor",
     {{"byPassButton", "Bypass", {}},
      {"presetMenu", "PresetName", {}},
      {"presetButton", "PresetButton", {}},
      {"dragButton", "DragButton", {}}}},
    {"pluginDefaultEditor",
     {{"QGuiFaderMeter", "Fader",
       {{"faderBack", "faderback.png"}, {"faderHandle", "faderhandle.png"}, {"meter", "vuHorizontal.png"},
        {"numMeterSegments", "43"}, {"numMeterValues", "2"}, {"orientation", "horizontal"}, {"margin", "2"},
        {"vuXoffset", "3"}, {"vuYoffset", "3"}}},
      {"editorName", "EditorName", {}},
      {"valueName", "ValueName", {}},
      {"unitName", "UnitName", {}}}},
    {"audiochannel",
     {{"QGuiOnOffButton", "Select", {{"fileName", "trackstrip.png"}}},
      {"QGuiVuMeter", "MeterLeft", {{"back", "trackmeter_back.png"}, {"vu", "trackmeter.png"}}},
      {"QGuiVuMeter", "MeterRight", {{"back", "trackmeter_back.png"}, {"vu", "trackmeter.png"}}},
      {"horfader", "Volume", {}},
      {"panfader", "Pan", {}},
      {"QGuiOnOffButton", "Mute", {{"fileName", "mute_button.png"}}},
      {"QGuiOnOffButton", "Solo", {{"fileName", "solo_button.png"}}},
      {"QGuiOnOffButton", "Record", {{"fileName", "record_button.png"}}},
      {"QGuiOnOffButton", "Input", {{"fileName", "input_button.png"}}},
      {"QGuiLabel", "Name", kStripName},
      {"QColorPicker", "", {{"width", "28"}, {"height", "11"}}}}},
    {"midichannel",
     {{"horfader", "Volume", {}},
      {"panfader", "Pan", {}},
      {"QGuiOnOffButton", "Mute", {{"fileName", "mute_button.png"}}},
      {"QGuiOnOffButton", "Record", {{"fileName", "record_button.png"}}},
      {"QGuiOnOffButton", "Input", {{"fileName", "input_button.png"}}},
      {"QGuiLabel", "Name", kStripName},
      {"QColorPicker", "", {{"width", "28"}, {"height", "11"}}}}},
    {"midichannel_old",
     {{"labelEdit", "Name", {{"width", "160"}, {"height", "17"}, {"adjustFontSize", "true"}}},
      {"muteButton", "Mute", {}},
      {"recordButton", "Record", {{"condition", "midiTrackChannelAccess"}}},
      {"inputButton", "Input", {{"condition", "midiTrackChannelAccess"}}},
      {"outputButton", "Output", {}},
      {"channelPanKnob", "Pan", {}},
      {"QGuiFaderMeter", "Volume", {{"useGuiMeter", "true"}}}}},
    {"audiochannelOld",
     {{"labelEdit", "Name", {}},
      {"muteButton", "Mute", {}},
      {"soloButton", "Solo", {}},
      {"recordButton", "Record", {{"condition", "audioTrackChannelAccess"}}},
      {"QGuiFaderMeter", "Volume", {}}}},
    {"partnerMixer",
     {{"muteButton", "Input1Mute", {}},
      {"QGuiFaderMeter", "Input1Volume", {}},
      {"inputButton", "Input1Port", {}},
      {"muteButton", "Input2Mute", {}},
      {"QGuiFaderMeter", "Input2Volume", {}},
      {"inputButton", "Input2Port", {}},
      {"muteButton", "TracksMute", {}},
      {"QGuiFaderMeter", "TracksVolume", {}},
      {"label", "", {{"text", "To Partner (1)"}}},
      {"label", "", {{"text", "To Partner (2)"}}},
      {"label", "", {{"text", "Tracks"}}},
      {"label", "", {{"text", "MIDI"}}},
      {"midiInputMenu", "Midi", {}}}},
    {"peer",
     {{"muteButton", "Mute", {}},
      {"QGuiFaderMeter", "Volume", {}},
      {"QGuiOnOffButton", "Play", {{"mouseDisabled", "true"}}},
      {"QGuiOnOffButton", "Record", {{"mouseDisabled", "true"}}},
      {"QGuiOnOffButton", "Cycle", {{"mouseDisabled", "true"}}},
      {"QGuiKnob", "Overflow", {{"numMaps", "26"}}}}},
    {"audiomixerchannel",
     {{"QGuiOnOffButton", "Select", {{"fileName", "mixerChannel.png"}}},
      {"fader", "Volume", {}},
      {"panfader", "Pan", {}},
      {"QGuiVuMeter", "MeterLeft", {{"back", "vu_back.png"}, {"vu", "vu_meter.png"}}},
      {"QGuiVuMeter", "MeterRight", {{"back", "vu_back.png"}, {"vu", "vu_meter.png"}}},
      {"QGuiOnOffButton", "Mute", {{"fileName", "mute_button.png"}}},
      {"QGuiOnOffButton", "Solo", {{"fileName", "solo_button.png"}}},
      {"QGuiLabel", "Name", {{"width", "49"}, {"height", "16"}, {"fontSize", "9"}}},
      {"QColorPicker", "", {{"width", "48"}, {"height", "15"}}}}},
    {"project",
     {{"QGuiButton", "CreateProject", kPushDimmed},
      {"QGuiButton", "DeleteProject", kPushDimmed},
      {"QGuiButton", "DownloadProject", kPushDimmed},
      {"QGuiButton", "UploadProject", kPushDimmed},
      {"QGuiButton", "SaveProject", kPushDimmed},
      {"QGuiButton", "LoadProject", kPushDimmed}}},
    {"buddies",
     {{"QGuiMovie", "BuddyState", {{"fileName", "buddystates.png"}, {"numMaps", "4"}, {"horizontal", "0"}}},
      {"QGuiButton", "SearchBuddies", kPushDimmed},
      {"QGuiButton", "InviteBuddy", kPushDimmed}}},
    {"chat", {{"QGuiButton", "ChatBuddies", kPushDimmed}}},
    {"usertoolbox",
     {{"QGuiButton", "Login", kPushDimmed},
      {"QGuiButton", "Logout", kPushDimmed},
      {"QGuiButton", "ForgetUserPassword", kPushDimmed},
      {"QGuiButton", "CreateUser", kPushDimmed},
      {"QGuiButton", "DeleteUser", kPushDimmed}}},
    {"covatransport",
     {{"QGuiButton", "Rewind", kPushDimmed},
      {"QGuiButton", "Wind", kPushDimmed},
      {"QGuiOnOffButton", "Play", {{"fileName", "startstop.png"}, {"toolTip", "Start/Stop playback"},
                                   {"disabledOpacity", "0.3"}}},
      {"QGuiButton", "Record", kDimmed}}},
    {"covatransportnewui",
     {{"ZuGuiColorButton", "Rewind", {{"pushStyle", "true"}, {"text", "Rewind"}}},
      {"ZuGuiColorButton", "Wind", {{"pushStyle", "true"}, {"text", "Forward"}}},
      {"ZuGuiColorButton", "Stop", {{"text", "stop"}}},
      {"ZuGuiColorButton", "Play", {{"text", "Play"}}},
      {"ZuGuiColorButton", "Record", {{"text", "Record"}}}}},
    {"covatransportsyncnewui", {{"ZuGuiColorButton", "UploadProject", {{"pushStyle", "true"}, {"text", "Sync"}}}}},
    {"covatransportsync", {{"QGuiButton", "UploadProject", kPushDimmed}}},
    {"covatransportviews", {{"QGuiButton", "Mixer", kDimmed}}},
    {"covatransportviewsnewui", {{"ZuGuiColorButton", "Mixer", {{"text", "Mixer"}}}}},
};

// Settings that are push flags where the panel's item is not a push button.
const std::map<std::string, std::vector<std::string>> kNotPush = {
    {"covatransport", {"Record"}},
    {"covatransportviews", {"Mixer"}},
    {"covatransportnewui", {"Stop", "Play", "Record"}},
    {"covatransportviewsnewui", {"Mixer"}},
};

// Image attributes of the item types.
const char* const kImageAttributes[] = {"fileName", "faderBack", "faderHandle", "meter", "back", "vu", "activeMeter"};

// Row n holds the red, green and blue parts of the colour whose attributes end in n + 1. The first
// row therefore stands for r1 = 152, g1 = 155 and b1 = 159.
const int kColourButtonColours[6][3] = {
    {152, 155, 159}, {127, 130, 134}, {243, 243, 243}, {195, 195, 195}, {139, 172, 208}, {124, 156, 192},
};

} // namespace

TEST(LoxSkin, IsAnXmlDocumentWithOnePanelElement)
{
    QString error;
    const QDomElement root = skintest::panelElement(&error);
    // The checks below go through the element's owner document, so a null element ends the test
    // here, with the parser's message in the output.
    ASSERT_FALSE(root.isNull()) << error.toStdString();
    // The document element is "xml", and the panel element lies somewhere below it, not at the
    // top.
    EXPECT_EQ(root.ownerDocument().documentElement().tagName(), QStringLiteral("xml"));
    // elementsByTagName searches descendants at any depth, so a second panel element nested deeper
    // would be counted too.
    EXPECT_EQ(root.ownerDocument().documentElement().elementsByTagName(QStringLiteral("ZuGuiPanel")).size(), 1);
}

TEST(LoxSkin, HoldsTheTemplatesInOrderWithTheirDefaults)
{
    const QDomElement root = skintest::loadedSkin();
    const QVector<QDomElement> templates = skintest::elements(root, QStringLiteral("guiObject"));
    // Equal sizes make the index access in the loop valid, so a mismatch has to end the test. It
    // also catches templates added at the end of the skin, which the loop over kTemplates would
    // not reach.
    ASSERT_EQ(templates.size(), int(kTemplates.size()));
    for (size_t i = 0; i < kTemplates.size(); ++i) {
        const Template& expected = kTemplates[i];
        const QDomElement& element = templates.at(int(i));
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(element.attribute(QStringLiteral("name")), QLatin1String(expected.name));
        EXPECT_EQ(element.attribute(QStringLiteral("type")), QLatin1String(expected.type));
        for (const auto& [name, value] : expected.defaults) {
            // attribute() returns an empty string for a missing attribute, so a comparison of
            // values cannot tell a missing attribute from an empty one. Presence is checked on its
            // own for that reason.
            EXPECT_TRUE(element.hasAttribute(QLatin1String(name))) << name;
            EXPECT_EQ(element.attribute(QLatin1String(name)), QLatin1String(value)) << name;
        }
    }
}

TEST(LoxSkin, HoldsThePanelsInOrderWithTheirItems)
{
    const QDomElement root = skintest::loadedSkin();
    const QVector<QDomElement> objects = skintest::elements(root, QStringLiteral("object"));
    // As with the templates, the count must agree before panels are matched by index. A panel
    // missing in the middle would otherwise shift each later one against its expectation.
    ASSERT_EQ(objects.size(), int(kPanels.size()));
    for (size_t p = 0; p < kPanels.size(); ++p) {
        const Panel& panel = kPanels[p];
        SCOPED_TRACE(panel.name);
        EXPECT_EQ(objects.at(int(p)).attribute(QStringLiteral("name")), QLatin1String(panel.name));
        const QVector<QDomElement> items = skintest::elements(objects.at(int(p)), QStringLiteral("item"));
        // ASSERT leaves the whole test, not just this panel, so later panels are not compared once
        // an item count differs.
        ASSERT_EQ(items.size(), int(panel.items.size()));
        for (size_t i = 0; i < panel.items.size(); ++i) {
            const Item& expected = panel.items[i];
            const QDomElement& item = items.at(int(i));
            // Adds to the panel's trace above, so a failure reads for example "transport" and
            // "QGuiOnOffButton Play". The item's value alone would be ambiguous, since "Record"
            // occurs in several panels.
            SCOPED_TRACE(std::string(expected.type) + " " + expected.value);
            EXPECT_EQ(item.attribute(QStringLiteral("type")), QLatin1String(expected.type));
            // An item without a "value" attribute reads as an empty string and so equals the ""
            // entered for it in kPanels.
            EXPECT_EQ(item.attribute(QStringLiteral("value")), QLatin1String(expected.value));
            // Remembers whether the expectation lists a condition. The condition's value is
            // compared in the loop like that of any other setting.
            bool conditional = false;
            for (const auto& [name, value] : expected.settings) {
                // The names are char pointers, and == on two of them would compare addresses.
                // Converting one to std::string compares the text.
                conditional = conditional || std::string(name) == "condition";
                EXPECT_EQ(item.attribute(QLatin1String(name)), QLatin1String(value)) << name;
            }
            // An unexpected condition would otherwise pass unnoticed, as the loop looks at listed
            // settings alone. In the transport panel SyncToHost lists "isPlugin", and the other
            // eight items must have no condition.
            if (!conditional) {
                EXPECT_FALSE(item.hasAttribute(QStringLiteral("condition"))) << "unconditional";
            }
            // The map's keys are strings, so the panel is found by its text. Panels without an
            // entry have no expectation of this kind.
            const auto notPush = kNotPush.find(panel.name);
            if (notPush != kNotPush.end()
                && std::find(notPush->second.begin(), notPush->second.end(), expected.value) != notPush->second.end()) {
                // Both a missing "pushStyle" and a value other than "true" are accepted. For
                // "Record" in covatransport this is the check that notices a push flag, because
                // its expected settings do not mention one.
                EXPECT_NE(item.attribute(QStringLiteral("pushStyle")), QStringLiteral("true")) << "not push";
            }
        }
    }
}

TEST(LoxSkin, ColourButtonsCarryTheSixColours)
{
    const QDomElement root = skintest::loadedSkin();
    int buttons = 0;
    for (const QDomElement& item : skintest::elements(root, QStringLiteral("item"))) {
        // Compares the attribute itself, without going through itemType, because the colour
        // buttons in kPanels name their type directly.
        if (item.attribute(QStringLiteral("type")) != QLatin1String("ZuGuiColorButton"))
            continue;
        ++buttons;
        SCOPED_TRACE(item.attribute(QStringLiteral("value")).toStdString());
        // Six colours with three parts each make 18 attributes per button.
        for (int n = 0; n < 6; ++n)
            for (int c = 0; c < 3; ++c) {
                // Indexing the literal picks the letter, and n + 1 shifts the number to count from
                // 1. n = 0 and c = 0 give "r1", while n = 5 and c = 2 give "b6", which must be
                // 192.
                const QString name = QStringLiteral("%1%2").arg(QLatin1Char("rgb"[c])).arg(n + 1);
                EXPECT_EQ(item.attribute(name), QString::number(kColourButtonColours[n][c])) << name.toStdString();
            }
        EXPECT_EQ(item.attribute(QStringLiteral("width")), QStringLiteral("130"));
        EXPECT_EQ(item.attribute(QStringLiteral("height")), QStringLiteral("28"));
    }
    // Five buttons in covatransportnewui and one each in covatransportsyncnewui and
    // covatransportviewsnewui. The count also keeps the test from passing when the loop matches
    // nothing.
    EXPECT_EQ(buttons, 7);
}

TEST(LoxSkin, NewTransportButtonsStandInARow)
{
    const QDomElement root = skintest::loadedSkin();
    const QVector<QDomElement> items =
        skintest::elements(skintest::panelObject(root, QStringLiteral("covatransportnewui")), QStringLiteral("item"));
    // Steps of 135: the width of 130 that ColourButtonsCarryTheSixColours demands, plus a gap of
    // 5. The last button starts at 540 and ends at 670. A change to the button width has to be
    // carried over here.
    const int xs[] = {0, 135, 270, 405, 540};
    // Guards the index access below, which runs to 4.
    ASSERT_EQ(items.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items.at(i).attribute(QStringLiteral("x")).toInt(), xs[i]);
}

TEST(LoxSkin, EveryImageItNamesIsInTheBundle)
{
    const QDomElement root = skintest::loadedSkin();
    // Templates and items are gathered in one list, so an image that an item takes from its
    // template is covered through the template's own element.
    QVector<QDomElement> elements = skintest::elements(root, QStringLiteral("guiObject"));
    elements += skintest::elements(root, QStringLiteral("item"));
    int named = 0;
    for (const QDomElement& element : elements)
        for (const char* attribute : kImageAttributes) {
            // A missing attribute comes back empty and is skipped, so one list of attribute names
            // serves elements of every type.
            const QString name = element.attribute(QLatin1String(attribute));
            if (name.isEmpty())
                continue;
            ++named;
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(skintest::bundleImage(name).isNull());
        }
    // Without this the test would pass if neither templates nor items were found, or if the
    // attribute names no longer matched the skin.
    EXPECT_GT(named, 0);
}

TEST(LoxSkin, ImageDrawnItemsAllHaveAnImage)
{
    // Every button, meter, fader handle and movie of every panel draws
    // something, also on the panels no view opens.
    const QDomElement root = skintest::loadedSkin();
    // Gives for each widget type the one attribute that holds its main image. Types not listed,
    // such as "QGuiLabel", "QColorPicker" and "ZuGuiColorButton", are skipped below. A new type
    // that draws an image needs a row here to be covered.
    const std::map<QString, const char*> imageOf = {
        {"QGuiOnOffButton", "fileName"}, {"QGuiButton", "fileName"}, {"QGuiDisabledOffOnButton", "fileName"},
        {"QFlipButton", "fileName"},     {"QDragButton", "fileName"}, {"QGuiMovie", "fileName"},
        {"QGuiKnob", "fileName"},        {"ZuGuiPanKnob", "fileName"}, {"QGuiFader", "faderHandle"},
        {"QGuiVuMeter", "vu"},           {"QGuiFaderMeter", "meter"},
    };
    for (const QDomElement& item : skintest::elements(root, QStringLiteral("item"))) {
        // Many items carry a template name such as "muteButton", while the map is keyed by widget
        // types. The type therefore comes from itemType, which is given the root as well as the
        // item.
        const QString type = skintest::itemType(root, item);
        const auto found = imageOf.find(type);
        if (found == imageOf.end())
            continue;
        // Text buttons draw the value's name instead of an image.
        if (type == QLatin1String("QGuiOnOffButton") && item.hasAttribute(QStringLiteral("width")))
            continue;
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(type, item.attribute(QStringLiteral("value"))).toStdString());
        // The lookup gets the root too, because the image may be named by the template. "Volume"
        // in audiochannel lists no handle of its own in kPanels; its template "horfader" names
        // trackhandle.png.
        const QString image = skintest::setting(root, item, QLatin1String(found->second));
        // Unlike EveryImageItNamesIsInTheBundle, which skips empty names, this test also fails
        // when no image is named at all.
        EXPECT_FALSE(skintest::bundleImage(image).isNull()) << image.toStdString();
        // This type needs a second image besides its meter, and the map has room for one attribute
        // per type.
        if (type == QLatin1String("QGuiFaderMeter")) {
            EXPECT_FALSE(skintest::bundleImage(skintest::setting(root, item, QStringLiteral("faderBack"))).isNull());
        }
    }
}

// Ties "numMaps" in the skin to the size of the image it describes, so that changing either
// without the other shows up when the division leaves a remainder.
TEST(LoxSkin, FilmstripsHoldOneFramePerPosition)
{
    const QDomElement root = skintest::loadedSkin();
    QVector<QDomElement> elements = skintest::elements(root, QStringLiteral("guiObject"));
    elements += skintest::elements(root, QStringLiteral("item"));
    for (const QDomElement& element : elements) {
        const QString type = skintest::itemType(root, element);
        // Both attributes must be on the element itself. That holds for the templates
        // "channelPanKnob" and "rackMidiIn" and for the item "BuddyState", among others.
        if (!element.hasAttribute(QStringLiteral("numMaps")) || !element.hasAttribute(QStringLiteral("fileName")))
            continue;
        SCOPED_TRACE(element.attribute(QStringLiteral("fileName")).toStdString());
        const int maps = element.attribute(QStringLiteral("numMaps")).toInt();
        const QImage image = skintest::bundleImage(element.attribute(QStringLiteral("fileName")));
        // Only a movie can run across, and it does so unless "horizontal" says otherwise, as the
        // default passed is "1". BuddyState sets it to "0", so its height is divided: 4 frames of
        // 30 make 120. The template "rackMidiIn" sets "1", so its width is divided by 50.
        const bool across = type == QLatin1String("QGuiMovie")
                            && skintest::setting(root, element, QStringLiteral("horizontal"), QStringLiteral("1")).toInt() > 0;
        // toInt gives 0 for text that is not a number, and the remainder below would then divide
        // by zero. ASSERT ends the test before that.
        ASSERT_GT(maps, 1);
        // A null image measures 0 and leaves no remainder, so a missing file is reported by
        // EveryImageItNamesIsInTheBundle, which reads the same "fileName" attributes, and not
        // here.
        EXPECT_EQ((across ? image.width() : image.height()) % maps, 0);
    }
}
