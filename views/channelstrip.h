#pragma once

#include <QString>

class IGuiPanelItemHandler;
class QMouseEvent;
class QObject;
class QWidget;
class ZuGuiPanel;
class ZuMediaTrack;

// What the audio and MIDI track strips share: their skinned panel, its
// place in the strip and the selection of the strip's track.
namespace channelstrip {

// Builds the named panel of the skin the application names "Skin" at
// (x, 0) in the strip and connects its "Name" label's clicks to the
// strip's slot nameClicked(QGuiLabel*). The panel stays, empty, when the
// skin has no such panel.
ZuGuiPanel* buildPanel(QWidget* strip, IGuiPanelItemHandler* handler, const QString& panelName, int x);
// Centres a panel lower than the strip vertically, else puts it at the top.
void placePanel(QWidget* strip, QWidget* panel, int x);
// Selects the track in the shared project handler: added to the selection
// while Shift or Control is held by a press, else alone.
void selectTrack(ZuMediaTrack* track, const QMouseEvent* press);

} // namespace channelstrip
