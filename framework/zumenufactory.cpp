/*
 * Routes menu creation and display through two replaceable functions. They live in function-local
 * statics, built on first use, so setting one does not depend on initialisation order.
 */
#include "framework/zumenufactory.h"

#include <QMenu>

namespace {

ZuMenuFactory::Creator& creator()
{
    static ZuMenuFactory::Creator function;
    return function;
}

ZuMenuFactory::Runner& runner()
{
    static ZuMenuFactory::Runner function;
    return function;
}

} // namespace

QMenu* ZuMenuFactory::createMenu(const QString& title, QWidget* parent)
{
    if (creator()) {
        if (QMenu* menu = creator()(title, parent))
            return menu;
    }
    return new QMenu(title, parent);
}

QAction* ZuMenuFactory::exec(QMenu* menu, const QPoint& position)
{
    if (!menu)
        return nullptr;
    // The runner's answer is final: null means no choice and does not bring up the menu, whereas a
    // null from the creator falls back to a plain QMenu.
    if (runner())
        return runner()(menu, position);
    return menu->exec(position);
}

void ZuMenuFactory::setCreator(Creator function)
{
    creator() = std::move(function);
}

void ZuMenuFactory::setRunner(Runner function)
{
    runner() = std::move(function);
}
