// The mixer page on a real project: one strip per audio track at any depth
// at a 51-pixel pitch, none for other kinds, the scroll area's width, the
// strips' "Select" switches, strips replaced as tracks come and go, and the
// insert rack's menu of a strip.
#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zutransport.h"
#include "controls/zuguipanel.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "views/editorworld.h"
#include "views/zuaudioinsertsmenu.h"
#include "views/zumediamixerchannelview.h"
#include "views/zumediamixerview.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollArea>
#include <QTest>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

class MixerViewTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_view.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ZuMediaTrack* add(ZuMediaTrack* parent, int type)
    {
        return parent->createSubTrack(type, nullptr, 0);
    }

    ZuMediaMixerView* makeView(int width)
    {
        m_view = std::make_unique<ZuMediaMixerView>(m_project, nullptr, nullptr);
        m_view->resize(width, ZuMediaMixerView::kViewHeight);
        m_view->show();
        return m_view.get();
    }

    static QGuiValue* select(ZuMediaMixerChannelView* strip)
    {
        return strip->channel()->valueByName(QStringLiteral("Select"));
    }

    orvanta::test::EditorWorld m_world;
    ZuMediaProject* m_project = m_world.project;
    std::unique_ptr<ZuMediaMixerView> m_view;
};

} // namespace

TEST_F(MixerViewTest, OneStripPerAudioTrackAtAnyDepth)
{
    // Without audio tracks the content and the scroll area have no width.
    add(m_project->rootNode(), ZuMediaTrack::kMidi);
    ZuMediaMixerView* view = makeView(400);
    EXPECT_TRUE(view->strips().isEmpty());
    EXPECT_EQ(view->content()->width(), 0);
    EXPECT_EQ(view->scrollArea()->size(), QSize(0, ZuMediaMixerView::kViewHeight));
    EXPECT_EQ(view->minimumWidth(), ZuMediaMixerView::kStripPitch);
    EXPECT_EQ(view->height(), ZuMediaMixerView::kViewHeight);

    // Four audio tracks, one inside a folder; video and folders get none.
    ZuMediaTrack* root = m_project->rootNode();
    QList<ZuMediaTrack*> audio{add(root, ZuMediaTrack::kAudio), add(root, ZuMediaTrack::kAudio)};
    add(root, ZuMediaTrack::kVideo);
    ZuMediaTrack* folder = add(root, ZuMediaTrack::kFolder);
    audio << add(folder, ZuMediaTrack::kAudio) << add(root, ZuMediaTrack::kAudio);
    view->projectChanged();
    const QList<ZuMediaMixerChannelView*> strips = view->strips();
    ASSERT_EQ(strips.size(), 4);
    for (int i = 0; i < strips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strips[i]->pos(), QPoint(ZuMediaMixerView::kStripPitch * i, 0));
        EXPECT_EQ(strips[i]->channel(), audio[i]->audioTrackChannel());
        EXPECT_EQ(strips[i]->parentWidget(), view->content());
        EXPECT_EQ(strips[i]->mixerView(), view);
        ASSERT_NE(strips[i]->panel(), nullptr);
    }
    EXPECT_EQ(view->content()->width(), 204);
    // Wider than the strips: the scroll area ends with them; narrower: the view's width.
    EXPECT_EQ(view->scrollArea()->width(), 204);
    view->resize(150, ZuMediaMixerView::kViewHeight);
    EXPECT_EQ(view->scrollArea()->width(), 150);

    // A skin without the panel leaves the strip empty.
    m_world.application.reset();
    ZuMediaMixerChannelView bare(audio[0]->audioTrackChannel(), view->content(), nullptr);
    EXPECT_EQ(bare.panel(), nullptr);
    EXPECT_EQ(bare.mixerView(), view);
}

TEST_F(MixerViewTest, SelectSwitchesTheOthersOff)
{
    ZuMediaTrack* root = m_project->rootNode();
    for (int i = 0; i < 3; ++i)
        add(root, ZuMediaTrack::kAudio);
    const QList<ZuMediaMixerChannelView*> strips = makeView(400)->strips();
    ASSERT_EQ(strips.size(), 3);
    select(strips[0])->setValue(1.0);
    select(strips[1])->setValue(1.0);
    EXPECT_FALSE(strips[0]->channel()->selected());
    EXPECT_EQ(select(strips[0])->value(), 0.0);
    EXPECT_TRUE(strips[1]->channel()->selected());
    EXPECT_FALSE(strips[2]->channel()->selected());

    // Off touches no other strip: another channel selected behind the
    // strips' backs stays so.
    select(strips[0])->setValue(1.0);
    strips[2]->channel()->blockSignals(true);
    strips[2]->channel()->setSelected(true);
    strips[2]->channel()->blockSignals(false);
    select(strips[0])->setValue(0.0);
    EXPECT_FALSE(strips[0]->channel()->selected());
    EXPECT_TRUE(strips[2]->channel()->selected());
    EXPECT_FALSE(strips[1]->channel()->selected());
}

TEST_F(MixerViewTest, RemovedTracksLoseTheirStrips)
{
    ZuMediaTrack* root = m_project->rootNode();
    ZuMediaTrack* first = add(root, ZuMediaTrack::kAudio);
    ZuMediaTrack* second = add(root, ZuMediaTrack::kAudio);
    ZuMediaMixerView* view = makeView(400);
    QPointer<ZuMediaMixerChannelView> gone = view->strips().value(0);
    ASSERT_TRUE(gone);

    // The track goes and the project announces it: its strip is out at once
    // and deleted when the loop runs.
    root->removeSubTrack(first);
    m_project->projectChanged();
    ASSERT_EQ(view->strips().size(), 1);
    EXPECT_EQ(view->strips()[0]->channel(), second->audioTrackChannel());
    EXPECT_EQ(view->strips()[0]->pos(), QPoint(0, 0));
    EXPECT_FALSE(gone && gone->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);

    // The project goes: the view keeps nothing.
    m_world.handler->closeProject();
    view->projectChanged();
    EXPECT_TRUE(view->strips().isEmpty());
}

TEST_F(MixerViewTest, TheFxButtonAndARightClickOpenTheRacksMenu)
{
    ZuMediaTrack* track = add(m_project->rootNode(), ZuMediaTrack::kAudio);
    ZuMediaMixerChannelView* strip = makeView(400)->strips().value(0);
    ASSERT_NE(strip, nullptr);
    ZuAudioInserts* rack = strip->channel()->insertRack();
    ASSERT_NE(rack, nullptr);
    rack->obtainPlugin(2)->setPluginName(QStringLiteral("MOX2: Old Reverb"));
    QWidget* button = strip->insertsButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(ZuMediaMixerChannelView::kInsertsButtonX,
                                        ZuMediaMixerChannelView::kInsertsButtonY, 30, 16));

    const auto openedBy = [&](const std::function<void()>& open) -> ZuAudioInsertsMenu* {
        open();
        return qobject_cast<ZuAudioInsertsMenu*>(QApplication::activePopupWidget());
    };
    const struct
    {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        {"the FX button", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"a right click", [&] {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(25, 150), strip->mapToGlobal(QPoint(25, 150)));
             QApplication::sendEvent(strip, &event);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ZuAudioInsertsMenu* menu = openedBy(way.open);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->rack(), rack);
        const QList<QAction*> entries = menu->actions();
        ASSERT_EQ(entries.size(), ZuAudioInserts::kSlotCount);
        EXPECT_EQ(entries.at(0)->text(), QStringLiteral("Insert 1: No Fx"));
        EXPECT_EQ(entries.at(2)->text(), QStringLiteral("Insert 3: Old Reverb"));
        EXPECT_EQ(entries.at(15)->text(), QStringLiteral("Insert 16: No Fx"));
        // Without a catalogue a slot offers "No Fx", shown checked, and an
        // editor switch it cannot use.
        QMenu* slot = entries.at(2)->menu();
        ASSERT_NE(slot, nullptr);
        QStringList texts;
        for (QAction* action : slot->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(texts, QStringList({"No Fx", "-", ZuAudioInsertsMenu::kEditorText}));
        EXPECT_TRUE(slot->actions().at(0)->isChecked());
        EXPECT_FALSE(slot->actions().at(2)->isEnabled());
        menu->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A choice is applied to the rack and marks the project changed: "No
    // Fx" takes the recorded name out of the slot.
    m_project->setModified(false);
    ZuAudioInsertsMenu* menu = openedBy(ways[0].open);
    ASSERT_NE(menu, nullptr);
    menu->actions().at(2)->menu()->actions().at(0)->trigger();
    EXPECT_EQ(rack->findPlugin(2), nullptr);
    EXPECT_TRUE(m_project->isModified());
    menu->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(track->audioTrackChannel()->insertRack(), rack);
}
