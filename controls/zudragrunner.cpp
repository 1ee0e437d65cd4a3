#include "controls/zudragrunner.h"

#include <QDrag>

namespace {

ZuDragRunner::Runner& runner()
{
    static ZuDragRunner::Runner function;
    return function;
}

} // namespace

Qt::DropAction ZuDragRunner::exec(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction)
{
    if (!drag)
        return Qt::IgnoreAction;
    if (runner())
        return runner()(drag, supported, defaultAction);
    return drag->exec(supported, defaultAction);
}

void ZuDragRunner::setRunner(Runner function)
{
    runner() = std::move(function);
}
