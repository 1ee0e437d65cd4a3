/*
 * Serves a track strip with free functions that keep no state between calls. buildPanel makes the
 * panel at the strip's top edge, and placePanel can move it later, once the strip has a height to
 * centre against. selectTrack is independent of both and only passes a press on.
 */
#include "views/channelstrip.h"

#include "controls/qguilabel.h"
#include "controls/zuguipanel.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "media/zumediaprojecthandler.h"

#include <QMouseEvent>

namespace channelstrip {

namespace {

const QString kStripSkin = QStringLiteral("Skin");
const QString kStripNameValue = QStringLiteral("Name");

} // namespace

ZuGuiPanel* buildPanel(QWidget* strip, IGuiPanelItemHandler* handler, const QString& panelName, int x)
{
    auto* panel = new ZuGuiPanel(handler, strip);
    panel->move(x, 0);
    ZuApplication* application = ZuApplication::current();
    panel->loadSkinPanel(application ? application->pathFor(kStripSkin) : QString(), panelName, true);
    panel->show();
    // Runs after loadSkinPanel, so labels the skin brings are found too. The search ends at the
    // first match; a second "Name" label would stay unconnected.
    for (QGuiLabel* label : panel->findChildren<QGuiLabel*>()) {
        QGuiValue* value = label->attachedValue();
        if (value && value->name() == kStripNameValue) {
            QObject::connect(label, SIGNAL(labelClicked(QGuiLabel*)), strip, SLOT(nameClicked(QGuiLabel*)));
            break;
        }
    }
    return panel;
}

void placePanel(QWidget* strip, QWidget* panel, int x)
{
    if (!panel)
        return;
    const int stripHeight = strip->height();
    const int panelHeight = panel->height();
    // Both halves are truncated separately: a panel 60 high in a strip 101 high lands at 50 - 30 =
    // 20.
    panel->move(x, panelHeight < stripHeight ? stripHeight / 2 - panelHeight / 2 : 0);
}

void selectTrack(ZuMediaTrack* track, const QMouseEvent* press)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (!handler || !track)
        return;
    // A null press counts as no modifier, so the selection is replaced.
    const bool add = press && (press->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    handler->selectMediaTrack(track, add);
}

} // namespace channelstrip
