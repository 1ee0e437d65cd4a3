#include "app/zustartuphooks.h"

#include "controls/zuguipanel.h"
#include "controls/zumenu.h"
#include "cova/shell/createmainview.h"
#include "framework/zumenufactory.h"
#include "framework/zuvaluecontainer.h"
#include "plugins/zugenericplug.h"

void installStartupHooks()
{
    ZuValueContainer::setPanelBuilder(&ZuGuiPanel::buildPanel);
    ZuMenuFactory::setCreator(
        [](const QString& title, QWidget* parent) -> QMenu* { return new ZuMenu(title, parent); });
    ZuMenuFactory::setRunner([](QMenu* menu, const QPoint& position) -> QAction* {
        if (auto* own = qobject_cast<ZuMenu*>(menu))
            return own->exec(position);
        return menu->exec(position);
    });
    ZuGenericPlug::setMainViewFactory(&createMainView);
}
