/*
 * Hands concrete views, menus, plug-in and transport lookups to framework, media and audio classes
 * as callbacks. No view is built here: a factory makes one each time it is called. The lambdas
 * capture nothing, so what they need comes in as arguments or is looked up at the call. The hooks
 * have to be in place before the code that uses them runs.
 */
#include "app/zustartuphooks.h"

#include "app/zuprojecthandlerui.h"

#include "audio/zuaudiofileplayer.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zutransport.h"
#include "controls/fontsubstitutions.h"
#include "controls/zufolderlistview.h"
#include "controls/zuguipanel.h"
#include "controls/zumenu.h"
#include "cova/shell/createmainview.h"
#include "framework/zumenufactory.h"
#include "framework/zuvaluecontainer.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaclip.h"
#include "media/zumediatrack.h"
#include "midi/zumiditrackchannel.h"
#include "plugins/zugenericplug.h"
#include "platform/zulumosoftwaredriver.h"
#include "plugins/zumox3plugins.h"
#include "views/zuaudiochannelview.h"
#include "views/zuaudiofilebrowser.h"
#include "views/zuaudiotrackchannelview.h"
#include "views/zumediaclipview.h"
#include "views/zumediatrackview.h"
#include "views/zumiditrackchannelview.h"

void installStartupHooks()
{
    installFontSubstitutions();
    ZuValueContainer::setPanelBuilder(&ZuGuiPanel::buildPanel);
    ZuMenuFactory::setCreator(
        [](const QString& title, QWidget* parent) -> QMenu* { return new ZuMenu(title, parent); });
    ZuMenuFactory::setRunner([](QMenu* menu, const QPoint& position) -> QAction* {
        // QMenu::exec is not virtual, so a ZuMenu has to be cast back before its own exec can be
        // called; other menus take the plain one.
        if (auto* own = qobject_cast<ZuMenu*>(menu))
            return own->exec(position);
        return menu->exec(position);
    });
    ZuGenericPlug::setMainViewFactory(&createMainView);
    ZuAudioFilePlayer::setBrowserFactory([](const QString& folder, QWidget* parent, ZuAudioFilePlayer* player) {
        // Without a stated return type the lambda would return ZuAudioFileBrowser*; the cast makes
        // it QWidget*.
        return static_cast<QWidget*>(new ZuAudioFileBrowser(folder, parent, player));
    });
    // Asked for at each call instead of stored, because ZuBaseModules makes and releases this
    // instance.
    ZuAudioInserts::setCatalogue([]() -> IZuInsertCatalogue* { return ZuMox3Plugins::instance(); });
    // The software driver keeps its block pace while the transport plays.
    ZuLumoSoftwareDriver::setPlaybackQuery([] { return ZuTransport::anyRunning(); });

    // Filled field by field and handed over in one call below, so a new factory has to be set
    // before that call.
    ZuMediaTrack::ViewFactories tracks;
    tracks.audioTrackChannelView = [](ZuAudioTrackChannel* channel, QWidget* parent) -> QWidget* {
        return new ZuAudioTrackChannelView(channel, parent);
    };
    tracks.midiTrackChannelView = [](ZuMidiTrackChannel* channel, QWidget* parent) -> QWidget* {
        return new ZuMidiTrackChannelView(channel, parent);
    };
    tracks.folderListView = [](ZuMediaTrack* folder, QWidget* parent) -> QWidget* {
        return new ZuFolderListView(folder, parent);
    };
    tracks.trackView = [](ZuObject* owner, QWidget* parent, ZuMediaTrack* track, ZuTimelineView* timeline) {
        return new ZuMediaTrackView(owner, parent, track, timeline);
    };
    tracks.audioChannelView = [](ZuAudioChannel* channel, QWidget* parent) {
        return new ZuAudioChannelView(channel, parent);
    };
    ZuMediaTrack::setViewFactories(tracks);
    ZuMediaClip::setViewFactory([](ZuObject* owner, QWidget* parent, ZuMediaClip* clip, ZuTimelineView* ruler) {
        return new ZuMediaClipView(owner, parent, clip, ruler);
    });

    // Static because its address is handed out and must outlive this function; a repeated call
    // passes the same object.
    static ZuProjectHandlerUi projectHandlerUi;
    ZuMediaProjectHandler::setUi(&projectHandlerUi);
}
