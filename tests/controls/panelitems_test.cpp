// Panel item types: the registry and its order, templates, and one table of
// the item types' edge cases, each built from a small skin over the
// bundle's images.
#include "audio/zutransport.h"
#include "controls/controltestkit.h"
#include "controls/qbackgroundlabel.h"
#include "controls/qguidisabledoffonbutton.h"
#include "controls/qguifadermeter.h"
#include "controls/qguilabel.h"
#include "controls/qguimovie.h"
#include "controls/qguionoffbutton.h"
#include "controls/qguivaluelabel.h"
#include "controls/qguivaluepositionlabel.h"
#include "controls/skinpanelkit.h"
#include "controls/zufadermeter.h"
#include "controls/zuguipanel.h"
#include "controls/zuguipanelitem.h"
#include "controls/zuguipanknob.h"
#include "framework/qguivalue.h"

#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvanta::test;

namespace {

// The order is part of the behaviour, because a name is answered by the first type that knows it.
// The registry test also picks QGuiLabel by its index 5, so an insertion before it has to move
// that index.
const QStringList kRegistryOrder{
    "QGuiImage",        "QGuiKnob",         "QGuiFader",        "ZuGuiPanKnob",     "QGuiMovie",
    "QGuiLabel",        "QGuiValueLabel",   "QLabelOptionMenu", "QBackgroundLabel", "QGuiValuePositionLabel",
    "QDragButton",      "QGuiOnOffButton",  "QGuiButton",       "ZuGuiColorButton", "QColorPicker",
    "QGuiDisabledOffOnButton", "QFlipButton", "ZuFaderMeter",   "QGuiFaderMeter",   "QGuiVuMeter",
    "QColorMeter"};

// Sizes of bundle images the cases tell apart.
const QSize kTrackMute(30, 16);
const QSize kLogin(85, 15);

// A skin of templates and one panel "p" of items.
QByteArray skinOf(const QByteArray& templates, const QByteArray& items)
{
    return "<xml><ZuGuiPanel>" + templates + "<object name=\"p\">" + items + "</object></ZuGuiPanel></xml>";
}

// Builds panel "p" of the skin for the owner; fails the test when it does not build.
std::unique_ptr<ZuGuiPanel> build(const QByteArray& skin, IGuiPanelItemHandler* owner)
{
    // The panel is returned even when the build failed, so callers can go on; the failure is
    // recorded by the expectation. The owner may be null and has to outlive the panel when it is
    // given.
    auto panel = std::make_unique<ZuGuiPanel>(owner);
    EXPECT_TRUE(panel->buildFromSkin(skin, "p", false));
    return panel;
}

template <typename T>
T* item(const ZuGuiPanel& panel, int index)
{
    const QList<QWidget*> widgets = panel.itemWidgets();
    if (index >= widgets.size())
        return nullptr;
    return qobject_cast<T*>(widgets.at(index));
}

// The registry of item types and their templates is shared by all panels and outlives each of
// them. It is released before and after each test so that no template or changed default reaches
// the next one.
class PanelItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bundledSkinPath(); // registers the bundle's images
        ZuGuiPanel::releaseSkinCache();
    }
    void TearDown() override { ZuGuiPanel::releaseSkinCache(); }
};

} // namespace

TEST_F(PanelItems, RegistryIsMadeByTheFirstBuildAndGoesWithTheCache)
{
    // This holds only because SetUp released the cache; an earlier build would have left the
    // registry filled.
    EXPECT_TRUE(ZuGuiPanelItem::itemTypes().isEmpty());
    ZuGuiPanel panel(nullptr);
    ASSERT_TRUE(panel.buildFromSkin(skinOf("<guiObject name=\"t\" type=\"QGuiImage\"/>", {}), "p", false));
    const QList<ZuGuiPanelItem*> types = ZuGuiPanelItem::itemTypes();
    QStringList names;
    for (ZuGuiPanelItem* type : types) {
        names << type->typeName();
        EXPECT_TRUE(type->name().isEmpty());
        // A clone is a fresh, nameless object of the same type.
        std::unique_ptr<ZuGuiPanelItem> clone(type->clone());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->typeName(), type->typeName());
        EXPECT_TRUE(clone->name().isEmpty());
        EXPECT_TRUE(clone->templates().isEmpty());
        // A type answers to its own name as well as to those of its templates.
        EXPECT_EQ(type->findItem(type->typeName()), type);
    }
    EXPECT_EQ(names, kRegistryOrder);
    // The label types carry the panel that made the registry as owner.
    auto* labelType = dynamic_cast<ZuObject*>(types.at(5));
    ASSERT_NE(labelType, nullptr);
    EXPECT_EQ(labelType->ownerObject(), static_cast<ZuObject*>(&panel));
    // The template was defined with the type QGuiImage, the first of the registry, so it is stored
    // there and is found by asking that type.
    ASSERT_EQ(types.first()->templates().size(), 1);
    EXPECT_EQ(types.first()->findItem("t"), types.first()->templates().first());
    EXPECT_EQ(types.first()->findItem("u"), nullptr);

    // A second build keeps the registry; a release deletes it.
    ASSERT_TRUE(panel.buildFromSkin(skinOf({}, {}), "p", false));
    // The same pointers have to come back, not just equal names. After the release below they
    // point to deleted objects, so types must not be used from there on.
    EXPECT_EQ(ZuGuiPanelItem::itemTypes(), types);
    ZuGuiPanel::releaseSkinCache();
    EXPECT_TRUE(ZuGuiPanelItem::itemTypes().isEmpty());
    // An item of an unknown type does not fail the build; it is left out and the panel stays
    // empty.
    ASSERT_TRUE(panel.buildFromSkin(skinOf({}, "<item type=\"t\"/>"), "p", false));
    EXPECT_TRUE(panel.itemWidgets().isEmpty()) << "templates went with the registry";
}

TEST_F(PanelItems, EdgeCasesOfTheItemTypes)
{
    // The owner supplies the values that items name. It is declared ahead of the panels, so the
    // widgets attached to its values are gone before it is.
    PanelTestOwner owner(QStringLiteral("owner"), {"Mute", "Solo", "Name", "Level"});
    owner.valueByName("Mute")->setVisualName(QStringLiteral("Mute it"));
    owner.valueByName("Name")->setText(QStringLiteral("Drums: Kick"));
    // The position labels find this transport without being handed it, so it has to exist before
    // their case is built and is released only after the last panel is gone.
    ZuTransport* transport = new ZuTransport;

    // A case is a skin and a check of the panel built from it. Items are numbered in the check by
    // the order in which their widgets were built.
    struct Case {
        const char* label;
        QByteArray templates;
        QByteArray items;
        std::function<void(const ZuGuiPanel&)> check;
    };
    const Case cases[] = {
        {"a bare type starts from its defaults at every item", {},
         "<item type=\"QGuiOnOffButton\" value=\"Mute\" pushStyle=\"true\" fileName=\"trackMute.png\"/>"
         "<item type=\"QGuiOnOffButton\" value=\"Solo\"/>",
         [](const ZuGuiPanel& panel) {
             // The first item's pushStyle and image must not stick to the bare type, or the second
             // item would have them too.
             EXPECT_TRUE(item<QGuiOnOffButton>(panel, 0)->isPushStyle());
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 0)->size(), kTrackMute);
             EXPECT_FALSE(item<QGuiOnOffButton>(panel, 1)->isPushStyle());
             EXPECT_NE(item<QGuiOnOffButton>(panel, 1)->size(), kTrackMute) << "no image of its own";
         }},
        {"a template keeps what an item set, in this build and later ones",
         "<guiObject name=\"muteButton\" type=\"QGuiOnOffButton\" fileName=\"trackMute.png\"/>",
         "<item type=\"muteButton\"/><item type=\"muteButton\" fileName=\"login.png\"/><item type=\"muteButton\"/>",
         [&owner](const ZuGuiPanel& panel) {
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 0)->size(), kTrackMute);
             // An item's attributes are written into the template it names. The second item
             // changes the file to login.png, and the third, which names no file, gets that one.
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 1)->size(), kLogin);
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 2)->size(), kLogin);
             // This skin defines no template; the name is found because the cache was not released
             // in between, and the template still holds login.png.
             auto again = build(skinOf({}, "<item type=\"muteButton\"/>"), &owner);
             EXPECT_EQ(item<QGuiOnOffButton>(*again, 0)->size(), kLogin);
         }},
        {"the first definition of a template name wins",
         "<guiObject name=\"b\" type=\"QGuiOnOffButton\" fileName=\"trackMute.png\"/>"
         "<guiObject name=\"b\" type=\"QGuiOnOffButton\" fileName=\"login.png\" pushStyle=\"true\"/>",
         "<item type=\"b\"/>",
         [](const ZuGuiPanel& panel) {
             // The second definition is dropped as a whole: neither its file nor its pushStyle is
             // merged into the first.
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 0)->size(), kTrackMute);
             EXPECT_FALSE(item<QGuiOnOffButton>(panel, 0)->isPushStyle());
         }},
        {"a template named like a type: the first in registry order answers",
         "<guiObject name=\"QGuiButton\" type=\"QGuiOnOffButton\" fileName=\"trackMute.png\"/>"
         "<guiObject name=\"QGuiOnOffButton\" type=\"QGuiButton\" fileName=\"login.png\"/>",
         "<item type=\"QGuiButton\"/><item type=\"QGuiOnOffButton\" fileName=\"trackMute.png\"/>",
         [](const ZuGuiPanel& panel) {
             // "QGuiOnOffButton" comes before "QGuiButton": its template and
             // the type itself answer both.
             ASSERT_NE(item<QGuiOnOffButton>(panel, 0), nullptr);
             // The item names no file, so this size can only come from the template kept under
             // QGuiOnOffButton.
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 0)->size(), kTrackMute);
             ASSERT_NE(item<QGuiOnOffButton>(panel, 1), nullptr);
         }},
        {"a guiObject of a template type registers nothing",
         "<guiObject name=\"muteButton\" type=\"QGuiOnOffButton\" fileName=\"trackMute.png\"/>"
         "<guiObject name=\"loudButton\" type=\"muteButton\"/>",
         "<item type=\"loudButton\"/><item type=\"muteButton\"/><item type=\"NoSuchType\"/><item x=\"3\"/>",
         [](const ZuGuiPanel& panel) {
             // Four items give one widget. A template can be made only from a registered type, so
             // loudButton is unknown, as is NoSuchType, and the last item names no type at all.
             ASSERT_EQ(panel.itemWidgets().size(), 1);
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 0)->size(), kTrackMute);
         }},
        {"a text button needs both sizes", {},
         "<item type=\"QGuiOnOffButton\" value=\"Mute\" width=\"60\" height=\"20\"/>"
         "<item type=\"QGuiOnOffButton\" value=\"Mute\" width=\"60\" fileName=\"login.png\"/>"
         "<item type=\"QGuiOnOffButton\" value=\"Mute\" height=\"20\" fileName=\"login.png\" useValueText=\"true\"/>",
         [](const ZuGuiPanel& panel) {
             // With width and height both given, the button takes that size and shows its value's
             // visual name.
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 0)->size(), QSize(60, 20));
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 0)->text(), QStringLiteral("Mute it"));
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 1)->size(), kLogin);
             // One size alone is not enough: the image decides the size and no text is shown.
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 1)->text(), QString());
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 2)->size(), kLogin);
             // useValueText brings the text back without both sizes, while the size still comes
             // from the image.
             EXPECT_EQ(item<QGuiOnOffButton>(panel, 2)->text(), QStringLiteral("Mute it"));
         }},
        {"a disabled-off-on button is disabled unless mouseDisabled says otherwise", {},
         "<item type=\"QGuiDisabledOffOnButton\" fileName=\"Bypass.png\"/>"
         "<item type=\"QGuiDisabledOffOnButton\" fileName=\"Bypass.png\" mouseDisabled=\"false\"/>"
         "<item type=\"QGuiDisabledOffOnButton\" fileName=\"Bypass.png\" mouseDisabled=\"no\"/>",
         [](const ZuGuiPanel& panel) {
             // A missing attribute leaves the button disabled; the words false and no both enable
             // it.
             EXPECT_FALSE(item<QGuiDisabledOffOnButton>(panel, 0)->isEnabled());
             EXPECT_TRUE(item<QGuiDisabledOffOnButton>(panel, 1)->isEnabled());
             EXPECT_TRUE(item<QGuiDisabledOffOnButton>(panel, 2)->isEnabled());
         }},
        {"a movie drags along horizontal unless mouseHorizontal says otherwise", {},
         "<item type=\"QGuiMovie\" fileName=\"buddystates.png\" numMaps=\"4\" horizontal=\"0\"/>"
         "<item type=\"QGuiMovie\" fileName=\"buddystates.png\" numMaps=\"4\" horizontal=\"0\" mouseHorizontal=\"1\"/>"
         "<item type=\"QGuiMovie\" fileName=\"RackMidiIn.png\" numMaps=\"50\" mouseHorizontal=\"99\"/>"
         "<item type=\"QGuiMovie\" fileName=\"buddystates.png\" numMaps=\"4\" horizontal=\"0\" mouseEnabled=\"no\" "
         "fixedMouseValue=\"0.25\"/>"
         "<item type=\"QGuiMovie\" fileName=\"buddystates.png\" numMaps=\"4\" horizontal=\"0\" mouseEnabled=\"false\"/>",
         [](const ZuGuiPanel& panel) {
             // horizontal="0" makes the strip vertical and, with nothing else said, the mouse
             // direction too. The next item overrides only the mouse direction.
             EXPECT_FALSE(item<QGuiMovie>(panel, 0)->isMouseHorizontal());
             EXPECT_FALSE(item<QGuiMovie>(panel, 0)->isHorizontalStrip());
             EXPECT_EQ(item<QGuiMovie>(panel, 0)->size(), QSize(85, 30));
             EXPECT_TRUE(item<QGuiMovie>(panel, 1)->isMouseHorizontal());
             EXPECT_TRUE(item<QGuiMovie>(panel, 2)->isMouseHorizontal());
             // This item does not give horizontal at all, so a horizontal strip is the default.
             EXPECT_TRUE(item<QGuiMovie>(panel, 2)->isHorizontalStrip());
             // Only the word false turns the mouse off here; no leaves it on, unlike the
             // mouseDisabled attribute above, where both words count.
             EXPECT_FALSE(item<QGuiMovie>(panel, 3)->isMouseDisabled());
             EXPECT_EQ(item<QGuiMovie>(panel, 3)->fixedMouseValue(), 0.25);
             EXPECT_TRUE(item<QGuiMovie>(panel, 4)->isMouseDisabled());
             // A negative fixed value stands for none, so clicks go by position.
             EXPECT_LT(item<QGuiMovie>(panel, 4)->fixedMouseValue(), 0.0);
         }},
        {"scale words are compared exactly", {},
         "<item type=\"ZuFaderMeter\" scaleType=\"log\"/><item type=\"ZuFaderMeter\" scaleType=\"inverseLog\"/>"
         "<item type=\"ZuFaderMeter\" scaleType=\"suqre\"/><item type=\"ZuFaderMeter\" scaleType=\"square\"/>"
         "<item type=\"ZuFaderMeter\" scaleType=\"Log\"/><item type=\"ZuFaderMeter\"/>",
         [](const ZuGuiPanel& panel) {
             // The entries follow the order of the items. The word that selects Square is suqre;
             // square, Log with a capital and a missing attribute all end at Linear.
             const int expected[] = {ZuFaderMeter::Log,    ZuFaderMeter::InverseLog, ZuFaderMeter::Square,
                                     ZuFaderMeter::Linear, ZuFaderMeter::Linear,     ZuFaderMeter::Linear};
             for (int i = 0; i < 6; ++i) {
                 ASSERT_NE(item<ZuFaderMeter>(panel, i), nullptr);
                 EXPECT_EQ(item<ZuFaderMeter>(panel, i)->scaleType(), expected[i]) << i;
                 // Not shown by the item: it becomes visible with the panel.
                 EXPECT_FALSE(item<ZuFaderMeter>(panel, i)->testAttribute(Qt::WA_WState_ExplicitShowHide));
             }
         }},
        {"a fader meter's own value goes with it", {},
         "<item type=\"QGuiFaderMeter\" value=\"Volume\" faderBack=\"oldfaderback.png\" "
         "faderHandle=\"oldfaderhandle.png\"/><item type=\"QGuiFaderMeter\" value=\"Level\"/>",
         [](const ZuGuiPanel& panel) {
             auto* own = item<QGuiFaderMeter>(panel, 0);
             ASSERT_NE(own, nullptr);
             // The owner has no value named Volume, so the meter makes a nameless one and becomes
             // its parent. The QPointer turns null when that value is deleted, which makes the end
             // of its life visible.
             QPointer<QGuiValue> value = own->faderValue();
             ASSERT_FALSE(value.isNull());
             EXPECT_EQ(value->parent(), own);
             EXPECT_TRUE(value->name().isEmpty());
             EXPECT_EQ(own->size(), QSize(40, 120));
             // The owner's value stays the owner's.
             EXPECT_EQ(item<QGuiFaderMeter>(panel, 1)->faderValue()->name(), QStringLiteral("Level"));
             EXPECT_NE(item<QGuiFaderMeter>(panel, 1)->faderValue()->parent(), item<QGuiFaderMeter>(panel, 1));
             // Deleting a QObject deletes its children, so the value must go with the meter that
             // is its parent.
             delete own;
             EXPECT_TRUE(value.isNull());
         }},
        {"a pan knob's image: the bundle's unless the name is a file as written",
         "<guiObject name=\"channelPanKnob\" type=\"ZuGuiPanKnob\" fileName=\"trackPanKnob.png\" numMaps=\"128\"/>",
         "<item type=\"channelPanKnob\"/><item type=\"ZuGuiPanKnob\" fileName=\"nowhere.png\" numMaps=\"2\"/>",
         [](const ZuGuiPanel& panel) {
             ASSERT_NE(item<ZuGuiPanKnob>(panel, 0), nullptr);
             // The name alone is not an existing file, so the bundle's image path is put in front
             // of it.
             EXPECT_EQ(item<ZuGuiPanKnob>(panel, 0)->imageFile(), QStringLiteral(":/images/trackPanKnob.png"));
             EXPECT_EQ(item<ZuGuiPanKnob>(panel, 0)->size(), QSize(24, 24));
             // The label, the range and the tool tip are set by neither the template nor the item,
             // so these are the type's own defaults.
             EXPECT_EQ(item<ZuGuiPanKnob>(panel, 0)->valueLabel(), QStringLiteral("Pan"));
             EXPECT_EQ(item<ZuGuiPanKnob>(panel, 0)->panRange(), 200);
             EXPECT_TRUE(item<ZuGuiPanKnob>(panel, 0)->isValueToolTipEnabled());
             // The path is put in front without regard to whether such an image exists, so the
             // name can still be read back.
             EXPECT_EQ(item<ZuGuiPanKnob>(panel, 1)->imageFile(), QStringLiteral(":/images/nowhere.png"));
         }},
        {"alignment words", {},
         "<item type=\"QGuiLabel\" align=\"center\"/><item type=\"QGuiLabel\" align=\"left vcentre\"/>"
         "<item type=\"QGuiLabel\" align=\"centre\"/><item type=\"QGuiLabel\" align=\"right\"/>"
         "<item type=\"QGuiLabel\" align=\"offcenter\"/><item type=\"QGuiLabel\"/>",
         [](const ZuGuiPanel& panel) {
             // The words are searched for inside the text and not compared as a whole: offcenter
             // contains center and so centres the label. The spelling centre matches nothing and
             // gives an empty alignment, while a missing attribute keeps the default of a fresh
             // label, which is read from one here.
             const Qt::Alignment expected[] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::Alignment(),
                                               Qt::AlignRight, Qt::AlignCenter,
                                               QGuiLabel(nullptr, false).alignment()};
             for (int i = 0; i < 6; ++i)
                 EXPECT_EQ(item<QGuiLabel>(panel, i)->alignment(), expected[i]) << i;
         }},
        {"a caption of the label template",
         "<guiObject name=\"label\" type=\"QGuiLabel\" width=\"120\" height=\"16\" textColor=\"#e9f5ff\" "
         "shadowColor=\"#101418\" frame=\"1\" align=\"left\" textEditEnabled=\"false\"/>",
         "<item type=\"label\" x=\"5\" y=\"2\" text=\"To Partner (1)\"/>"
         "<item type=\"QGuiLabel\" value=\"Name\" backgroundColor=\"#101020\" frame=\"1\" width=\"155\" height=\"15\" "
         "fontSize=\"8\"/>",
         [](const ZuGuiPanel& panel) {
             QGuiLabel* caption = item<QGuiLabel>(panel, 0);
             EXPECT_EQ(caption->labelText(), QStringLiteral("To Partner (1)"));
             // The position comes from the item and the size from the template, so both sets of
             // attributes end up in one widget.
             EXPECT_EQ(caption->geometry(), QRect(5, 2, 120, 16));
             EXPECT_TRUE(caption->isFramed());
             EXPECT_EQ(caption->alignment(), Qt::AlignLeft);
             EXPECT_FALSE(caption->isTextEditEnabled());
             EXPECT_EQ(caption->textColor(), QColor("#e9f5ff"));
             EXPECT_TRUE(caption->isShadowColorSet());
             // A bare label is editable and shows its value's text; a frame
             // wins over a background colour.
             QGuiLabel* name = item<QGuiLabel>(panel, 1);
             // The template above turned editing off, but this item is of the bare type and is not
             // touched by it.
             EXPECT_TRUE(name->isTextEditEnabled());
             EXPECT_EQ(name->labelText(), QStringLiteral("Drums: Kick"));
             EXPECT_EQ(name->size(), QSize(155, 15));
             EXPECT_EQ(name->labelFont().pointSize(), 8);
             // The colour is stored even though the frame keeps it from being painted.
             EXPECT_EQ(name->backgroundColor(), QColor("#101020"));
             EXPECT_TRUE(name->isFramed());
             EXPECT_FALSE(name->paintsBackground());
         }},
        {"a background label is named after its value, found or not",
         "<guiObject name=\"presetMenu\" type=\"QBackgroundLabel\" width=\"122\" height=\"14\" "
         "fileName=\"PresetBackground.png\" frame=\"1\"/>",
         "<item type=\"presetMenu\" value=\"PresetName\"/><item type=\"QBackgroundLabel\" value=\"Name\"/>",
         [](const ZuGuiPanel& panel) {
             QBackgroundLabel* preset = item<QBackgroundLabel>(panel, 0);
             // The owner has no value PresetName, so the name must come from the attribute and not
             // from a value; nothing is attached.
             EXPECT_EQ(preset->objectName(), QStringLiteral("PresetName"));
             EXPECT_EQ(preset->size(), QSize(122, 14));
             EXPECT_EQ(preset->attachedValue(), nullptr);
             QBackgroundLabel* named = item<QBackgroundLabel>(panel, 1);
             EXPECT_EQ(named->objectName(), QStringLiteral("Name"));
             // Here the value exists, so it is attached and its text is shown.
             EXPECT_EQ(named->labelText(), QStringLiteral("Drums: Kick"));
             EXPECT_NE(named->attachedValue(), nullptr);
         }},
        {"bpmStyle is read per item", {},
         "<item type=\"QGuiValuePositionLabel\" value=\"Mute\" bpmStyle=\"true\"/>"
         "<item type=\"QGuiValuePositionLabel\"/>",
         [transport](const ZuGuiPanel& panel) {
             // The second item leaves the attribute out and must not inherit it from the first,
             // although both use the same bare type.
             EXPECT_TRUE(item<QGuiValuePositionLabel>(panel, 0)->bpmStyle());
             EXPECT_FALSE(item<QGuiValuePositionLabel>(panel, 1)->bpmStyle());
             // Both show the transport's position, whatever the item names.
             EXPECT_EQ(item<QGuiValuePositionLabel>(panel, 0)->model(), transport->valueByName("Position"));
             EXPECT_EQ(item<QGuiValuePositionLabel>(panel, 1)->model(), transport->valueByName("Position"));
         }},
        {"stripDeviceName is read per item of a bare type", {},
         "<item type=\"QGuiLabel\" value=\"Name\" stripDeviceName=\"true\"/><item type=\"QGuiLabel\" value=\"Name\"/>",
         [](const ZuGuiPanel& panel) {
             // As with bpmStyle, the setting of the first item must not carry over to the second.
             EXPECT_TRUE(item<QGuiLabel>(panel, 0)->stripsDeviceName());
             EXPECT_FALSE(item<QGuiLabel>(panel, 1)->stripsDeviceName());
         }},
        {"a bare value label shows a percentage unless told otherwise", {},
         "<item type=\"QGuiValueLabel\" value=\"Level\"/><item type=\"QGuiValueLabel\" percentDisplay=\"false\"/>",
         [](const ZuGuiPanel& panel) {
             EXPECT_TRUE(item<QGuiValueLabel>(panel, 0)->percentDisplay());
             // This item names no value, so the attribute has to work without one.
             EXPECT_FALSE(item<QGuiValueLabel>(panel, 1)->percentDisplay());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this release templates would leak between cases. The name muteButton is used by
        // two of them: the first leaves it with login.png, and since the first definition wins,
        // the later case would get that file where it expects trackMute.png.
        ZuGuiPanel::releaseSkinCache();
        auto panel = build(skinOf(c.templates, c.items), &owner);
        // An ASSERT inside a check leaves only that check, so the remaining cases still run. The
        // panel goes at the end of each round, before the next release of the cache.
        c.check(*panel);
    }
    transport->release();
}

TEST_F(PanelItems, PanKnobTakesAFileAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The strip holds two frames of 20 by 20, which is why numMaps is 2 and the knob's size is a
    // single frame.
    const QString knob = writeStrip(dir.path(), "knob.png", QSize(20, 20), {Qt::red, Qt::blue});
    auto panel = build(skinOf({}, "<item type=\"ZuGuiPanKnob\" fileName=\"" + knob.toUtf8() + "\" numMaps=\"2\"/>"),
                       nullptr);
    ASSERT_NE(item<ZuGuiPanKnob>(*panel, 0), nullptr);
    // The full path names an existing file, so it is kept as it is and gets no bundle path in
    // front.
    EXPECT_EQ(item<ZuGuiPanKnob>(*panel, 0)->imageFile(), knob);
    EXPECT_EQ(item<ZuGuiPanKnob>(*panel, 0)->size(), QSize(20, 20));
}
