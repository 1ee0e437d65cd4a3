// Panels of the bundled skin on real owners: the track header and the mixer
// strip on an audio track channel (places, sizes, bound values), every panel
// without an owner, the owners' conditions, and value containers opening
// their own panels.
#include "audio/zuaudiotrackchannel.h"
#include "audio/zutransport.h"
#include "controls/controltestkit.h"
#include "controls/qguicolorpicker.h"
#include "controls/qguifader.h"
#include "controls/qguifadermeter.h"
#include "controls/qguilabel.h"
#include "controls/qguionoffbutton.h"
#include "controls/qguivumeter.h"
#include "controls/skinpanelkit.h"
#include "controls/zuguipanel.h"
#include "framework/qguicontrol.h"
#include "framework/qguivalue.h"
#include "framework/zunode.h"
#include "framework/zuvaluecontainer.h"

#include <QDomDocument>
#include <QPointer>

#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

const QString kSkinPanels = QStringLiteral("loxskin1.xml");

// The value a widget shows: a control's model (an unbound control's is a
// stand-in without name), a label's value, a fader meter's fader value.
QGuiValue* boundValue(QWidget* widget)
{
    // Labels and fader meters are tried before the general control cast, so they answer through
    // their own accessors whatever else they derive from.
    if (auto* label = qobject_cast<QGuiLabel*>(widget))
        return label->attachedValue();
    if (auto* faderMeter = qobject_cast<QGuiFaderMeter*>(widget))
        return faderMeter->faderValue();
    if (auto* control = dynamic_cast<QGuiControl*>(widget))
        return control->model();
    return nullptr;
}

// The name of the value a widget shows; empty when it shows none of an owner's.
QString boundName(QWidget* widget)
{
    // No value and a value without a name both come out as the empty string, so callers cannot
    // tell the two apart.
    QGuiValue* value = boundValue(widget);
    return value ? value->name() : QString();
}

// The names of the values the panel's widgets show, in creation order.
std::string boundNames(const ZuGuiPanel& panel)
{
    // Widgets without a name still add an empty entry, so the position in the joined text is the
    // widget's index in the panel.
    QStringList names;
    for (QWidget* widget : panel.itemWidgets())
        names << boundName(widget);
    return names.join(QLatin1Char(',')).toStdString();
}

// Answers as a MIDI track channel does: "midiTrackChannel" always,
// "midiTrackChannelAccess" when its track has no owner or the project's
// user owns it.
class MidiChannelOwner : public PanelTestOwner
{
    Q_OBJECT

public:
    // All seven values exist whoever owns the track. A widget missing from the panel is therefore
    // the work of a condition and not of a missing value.
    MidiChannelOwner(const QString& trackOwner, const QString& currentUser)
        : PanelTestOwner(QStringLiteral("Bass"), {"Name", "Mute", "Record", "Input", "Output", "Pan", "Volume"}),
          m_trackOwner(trackOwner), m_currentUser(currentUser)
    {
    }
    bool checkCondition(const QString& condition) override
    {
        if (condition == QLatin1String("midiTrackChannel"))
            return true;
        // With the user "bob", an owner "anna" is refused, while "bob" and an empty owner are let
        // in.
        if (condition == QLatin1String("midiTrackChannelAccess"))
            return m_trackOwner.isEmpty() || m_trackOwner == m_currentUser;
        // Conditions not named above are refused, as the base class does.
        return false;
    }

private:
    QString m_trackOwner;
    QString m_currentUser;
};

// Deals with its "Mute" items itself: the panel makes no widget for them.
class MuteHandlingOwner : public PanelTestOwner
{
    Q_OBJECT

public:
    // Record and Input are left out of the values, because the refusal of conditions inherited
    // from PanelTestOwner keeps their items out of the panel anyway.
    MuteHandlingOwner() : PanelTestOwner(QStringLiteral("Bass"), {"Name", "Mute", "Output", "Pan", "Volume"}) {}
    bool handleItem(QDomElement element) override
    {
        // Noted before the decision, so the list holds the items left to the panel as well as the
        // ones claimed here.
        handled << element.attribute("type");
        // True claims the item, and the panel then builds nothing for it.
        return element.attribute("value") == QLatin1String("Mute");
    }
    QStringList handled;
};

// One row for each widget of a panel. The value must not be a null pointer, since it is appended
// to a std::string for the trace; "" makes the test expect a widget without any value.
struct Expected {
    const char* widgetClass;
    QRect geometry;
    const char* value; // "" for none
};

// An audio channel's track header and its mixer strip: skin positions, sizes
// from the bundle's images and the templates.
const Expected kAudioChannel[] = {
    {"QGuiOnOffButton", QRect(0, 0, 248, 40), "Select"},
    {"QGuiVuMeter", QRect(5, 5, 150, 4), "MeterLeft"},
    {"QGuiVuMeter", QRect(5, 10, 150, 4), "MeterRight"},
    {"QGuiFader", QRect(0, 1, 161, 17), "Volume"},
    {"QGuiFader", QRect(164, 4, 42, 11), "Pan"},
    {"QGuiOnOffButton", QRect(160, 19, 21, 15), "Mute"},
    {"QGuiOnOffButton", QRect(181, 19, 21, 15), "Solo"},
    {"QGuiOnOffButton", QRect(202, 19, 21, 15), "Record"},
    {"QGuiOnOffButton", QRect(223, 19, 21, 15), "Input"},
    {"QGuiLabel", QRect(2, 21, 155, 15), "Name"},
    {"QGuiColorPicker", QRect(214, 4, 28, 11), ""},
};

// Rows stand in creation order because the test compares them by index. Volume and Pan come before
// the meters here, while in the track header they come after them. The Select button covers the
// whole strip, so its size equals the design size of 50 by 297.
const Expected kAudioMixerChannel[] = {
    {"QGuiOnOffButton", QRect(0, 0, 50, 297), "Select"},
    {"QGuiFader", QRect(0, 73, 35, 192), "Volume"},
    {"QGuiFader", QRect(3, 60, 42, 11), "Pan"},
    {"QGuiVuMeter", QRect(34, 87, 4, 170), "MeterLeft"},
    {"QGuiVuMeter", QRect(39, 87, 4, 170), "MeterRight"},
    {"QGuiOnOffButton", QRect(2, 21, 21, 15), "Mute"},
    {"QGuiOnOffButton", QRect(28, 21, 21, 15), "Solo"},
    {"QGuiLabel", QRect(1, 260, 49, 16), "Name"},
    {"QGuiColorPicker", QRect(1, 280, 48, 15), ""},
};

// Releases the skin cache before and after each test, so that none starts from a skin cached by an
// earlier one. Tests open the skin through m_skin.
class SkinPanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZuGuiPanel::releaseSkinCache();
        // Getting the path also registers the resource bundle, so this must come before a test
        // opens the skin.
        m_skin = bundledSkinPath();
    }
    void TearDown() override { ZuGuiPanel::releaseSkinCache(); }

    QString m_skin;
};

} // namespace

// Builds both strips on a real channel and compares each widget with its table row, then works the
// mute button, the label and the picker to show that the bindings are live.
TEST_F(SkinPanels, ChannelStripsOnAnAudioTrackChannel)
{
    struct Case {
        const char* panelName;
        const Expected* items;
        int count;
        QSize designSize;
    };
    const Case cases[] = {
        {"audiochannel", kAudioChannel, int(std::size(kAudioChannel)), QSize(248, 40)},
        {"audiomixerchannel", kAudioMixerChannel, int(std::size(kAudioMixerChannel)), QSize(50, 297)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelName);
        // A new rig for each strip, so nothing done to one channel reaches the next. Owner and
        // user stay empty, which makes the track nobody's.
        AudioTrackRig rig(QStringLiteral("Lead Vocal"));
        ASSERT_NE(rig.channel, nullptr);
        QWidget host;
        // Declared after the rig and the host, so it is destroyed first: the channel outlives the
        // panel bound to it, and the host no longer has the panel as a child when it goes itself.
        ZuGuiPanel panel(rig.channel, &host);
        ASSERT_TRUE(panel.loadSkinPanel(m_skin, c.panelName, true));
        // A child widget counts as visible only when its ancestors are shown, so the visibility
        // checks below depend on this call.
        host.show();

        const QList<QWidget*> widgets = panel.itemWidgets();
        // Fatal on a mismatch, because the loop below indexes the widgets by table row.
        ASSERT_EQ(widgets.size(), c.count);
        EXPECT_EQ(panel.itemGeometries().size(), c.count);
        for (int i = 0; i < c.count; ++i) {
            const Expected& e = c.items[i];
            SCOPED_TRACE(std::string(e.widgetClass) + " " + e.value);
            // Compares the exact class, so a widget of a derived class with its own meta-object
            // would not pass.
            EXPECT_STREQ(widgets[i]->metaObject()->className(), e.widgetClass);
            EXPECT_EQ(widgets[i]->geometry(), e.geometry);
            EXPECT_EQ(panel.itemGeometries().at(i), e.geometry);
            EXPECT_EQ(widgets[i]->parentWidget(), &panel);
            const QString name = QLatin1String(e.value);
            // The meters show the channel's live meters, the others its values.
            QGuiValue* expected = nullptr;
            // For "" the expected pointer stays null, so the picker has to show no value at all,
            // not even a nameless one.
            if (!name.isEmpty())
                expected = rig.channel->valueByName(name);
            EXPECT_EQ(boundValue(widgets[i]), expected);
            // Guards against a hollow match: if the channel did not know the name and the widget
            // were unbound, the comparison above would hold with null on both sides.
            if (!name.isEmpty()) {
                EXPECT_NE(expected, nullptr);
            }
            EXPECT_TRUE(widgets[i]->isVisible());
        }
        EXPECT_EQ(panel.designSize(), c.designSize);
        EXPECT_EQ(panel.size(), c.designSize);
        EXPECT_TRUE(panel.isVisible());
        // Both lookups must give the same object, so the left meter in the strip follows the
        // channel's meter 0 and not a copy.
        EXPECT_EQ(rig.channel->valueByName("MeterLeft"), rig.channel->meterValue(0));

        // Clicking "Mute" mutes the channel; the name label shows the track;
        // the picker edits the track's colour.
        auto* mute = qobject_cast<QGuiOnOffButton*>(
            widgets[std::find_if(c.items, c.items + c.count,
                                 [](const Expected& e) { return QLatin1String(e.value) == "Mute"; })
                    - c.items]);
        // The row's offset in the table serves as the widget's index, and "Mute" is at index 5 in
        // both tables. A table without a "Mute" row would give an index one past the last widget.
        ASSERT_NE(mute, nullptr);
        clickAt(mute, mute->rect().center());
        EXPECT_EQ(rig.channel->valueByName("Mute")->value(), 1.0);
        // The second click has to undo the first, taking the value from 1.0 back to 0.0.
        clickAt(mute, mute->rect().center());
        EXPECT_EQ(rig.channel->valueByName("Mute")->value(), 0.0);

        const QList<QGuiLabel*> labels = itemsOfType<QGuiLabel>(panel);
        // Fatal because first() must not be called on an empty list.
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.first()->labelText(), QStringLiteral("Lead Vocal"));
        EXPECT_TRUE(labels.first()->isTextEditEnabled());
        const QList<QGuiColorPicker*> pickers = itemsOfType<QGuiColorPicker>(panel);
        ASSERT_EQ(pickers.size(), 1);
        // The cast turns the channel into the interface the picker holds, so both sides compare as
        // the same pointer type.
        EXPECT_EQ(pickers.first()->colorHandler(), static_cast<IZuColorHandler*>(rig.channel));
    }
}

// Takes the expected widget count from the skin's own XML, so edits to a panel's items need no
// change here. Only the number of panels is fixed.
TEST_F(SkinPanels, EveryPanelBuildsWithoutAnOwner)
{
    const QByteArray skin = bundledSkin();
    QDomDocument document;
    ASSERT_TRUE(document.setContent(skin));
    const QStringList names = skinPanelNames(skin);
    // Has to be changed whenever a panel is added to the skin or removed from it.
    ASSERT_EQ(names.size(), 24);
    const QDomNodeList objects = document.elementsByTagName(QStringLiteral("object"));
    for (int i = 0; i < objects.count(); ++i) {
        const QDomElement object = objects.at(i).toElement();
        const QString name = object.attribute("name");
        SCOPED_TRACE(name.toStdString());
        // Without an owner: every item without condition, pickers excepted.
        int unconditional = 0;
        // Finds items at any depth below the object, not just its direct children.
        const QDomNodeList items = object.elementsByTagName(QStringLiteral("item"));
        for (int j = 0; j < items.count(); ++j) {
            const QDomElement item = items.at(j).toElement();
            // The bool adds 1 or 0: an item with a condition adds nothing, since no owner is there
            // to grant it, and neither does a colour picker.
            unconditional += !item.hasAttribute("condition") && item.attribute("type") != "QColorPicker";
        }
        ZuGuiPanel panel(nullptr);
        ASSERT_TRUE(panel.buildFromFile(m_skin, name, true));
        EXPECT_EQ(panel.itemWidgets().size(), unconditional);
        EXPECT_TRUE(itemsOfType<QGuiColorPicker>(panel).isEmpty());
        for (QWidget* widget : panel.itemWidgets()) {
            SCOPED_TRACE(widget->metaObject()->className());
            EXPECT_GT(widget->width(), 0);
            EXPECT_GT(widget->height(), 0);
            // An empty name allows both a missing value and a control's nameless model.
            EXPECT_EQ(boundName(widget), QString());
            // A fader meter works on a value of its own, which goes with it.
            if (auto* faderMeter = qobject_cast<QGuiFaderMeter*>(widget)) {
                ASSERT_NE(faderMeter->faderValue(), nullptr);
                EXPECT_EQ(faderMeter->faderValue()->parent(), faderMeter);
            }
        }
        EXPECT_EQ(panel.size(), panel.designSize());
    }
}

// Builds panels for owners that answer conditions differently and compares the bound names, so a
// condition shows as a name present or absent in the text.
TEST_F(SkinPanels, OwnersDecideTheConditions)
{
    const QStringList transportValues{"Play", "Rewind", "Wind", "Record", "Cycle", "RTZ",
                                      "GotoMarker1", "GotoMarker2", "SyncToHost"};
    // This owner does have a "SyncToHost" value, yet the widget is expected to be missing. That
    // shows the refused condition decides, not the lack of a value.
    PanelTestOwner plain(QStringLiteral("transport"), transportValues);
    ZuTransport* transport = new ZuTransport;
    MidiChannelOwner otherUsers(QStringLiteral("anna"), QStringLiteral("bob"));
    MidiChannelOwner ownedByUser(QStringLiteral("bob"), QStringLiteral("bob"));
    MidiChannelOwner unowned(QString(), QStringLiteral("bob"));
    MuteHandlingOwner handlesMute;

    // The handler interface is all the owners have in common, which lets one table hold a plain
    // container, the transport and the MIDI owners.
    struct Case {
        const char* label;
        IGuiPanelItemHandler* handler;
        const char* panelName;
        const char* bound;
    };
    const char* transportAll = "Play,Rewind,Wind,Record,Cycle,RTZ,GotoMarker1,GotoMarker2,SyncToHost";
    const char* transportWithoutSync = "Play,Rewind,Wind,Record,Cycle,RTZ,GotoMarker1,GotoMarker2";
    const char* midiAll = "Name,Mute,Record,Input,Output,Pan,Volume";
    const char* midiWithoutAccess = "Name,Mute,Output,Pan,Volume";
    // The first two rows use the same panel and differ only in SyncToHost. The MIDI rows differ in
    // Record and Input, which need access to the track.
    const Case cases[] = {
        {"plain container", &plain, "transport", transportWithoutSync},
        {"the transport", transport, "transport", transportAll},
        {"another user's MIDI track", &otherUsers, "midichannel_old", midiWithoutAccess},
        {"the user's own MIDI track", &ownedByUser, "midichannel_old", midiAll},
        {"a MIDI track without owner", &unowned, "midichannel_old", midiAll},
        {"an owner that deals with its mute button", &handlesMute, "midichannel_old", "Name,Output,Pan,Volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZuGuiPanel panel(c.handler);
        ASSERT_TRUE(panel.buildFromFile(m_skin, c.panelName, false));
        EXPECT_EQ(boundNames(panel), c.bound);
    }
    // Every item is offered to the owner first, conditional ones included.
    EXPECT_EQ(handlesMute.handled.join(','),
              "labelEdit,muteButton,recordButton,inputButton,outputButton,channelPanKnob,QGuiFaderMeter");
    // The transport lives on the heap, unlike the other owners, and is given up only after the
    // loop, when the panels bound to it are gone.
    transport->release();
}

// Opens a panel through the container instead of building it directly; the node's name selects the
// panel in the skin.
TEST_F(SkinPanels, ValueContainersOpenTheirOwnPanels)
{
    // The builder is static and so shared by all containers. It must be set before openPanelFile,
    // and it is reset at the end so that later tests do not inherit it.
    ZuValueContainer::setPanelBuilder(&ZuGuiPanel::buildPanel);
    PanelTestOwner owner(QStringLiteral("audiochannel"), {"Select", "Mute", "Name"});
    owner.openPanelFile(m_skin);
    auto* panel = qobject_cast<ZuGuiPanel*>(owner.panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("audiochannel"));
    EXPECT_EQ(panel->handler(), static_cast<IGuiPanelItemHandler*>(&owner));
    // All eleven items get a widget although the owner has only three values; the others stay
    // unbound.
    EXPECT_EQ(panel->itemWidgets().size(), 11);
    EXPECT_EQ(panel->designSize(), QSize(248, 40));
    // The empty entries keep the positions: Select is at index 0, Mute at 5, Name at 9, and the
    // trailing comma stands for the picker at 10.
    EXPECT_EQ(boundNames(*panel), "Select,,,,,Mute,,,,Name,");

    // Neither the node's name nor its class names a panel: nothing opens.
    PanelTestOwner unnamed(QStringLiteral("nothing"), {});
    unnamed.openPanelFile(m_skin);
    EXPECT_EQ(unnamed.panel(), nullptr);
    ZuValueContainer::setPanelBuilder(nullptr);
}

#include "skinpanels_test.moc"
