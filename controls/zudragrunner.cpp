/*
 * Holds the installed runner and the data of the running drag in two function-local statics,
 * shared by the whole process. Code called during a drag can thus ask for its data.
 */
#include "controls/zudragrunner.h"

#include <QDrag>

namespace {

ZuDragRunner::Runner& runner()
{
    static ZuDragRunner::Runner function;
    return function;
}

const QMimeData*& running()
{
    static const QMimeData* data = nullptr;
    return data;
}

} // namespace

Qt::DropAction ZuDragRunner::exec(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction)
{
    if (!drag)
        return Qt::IgnoreAction;
    // Restored after the drag, so a nested drag does not wipe the outer one's data.
    const QMimeData* outer = running();
    running() = drag->mimeData();
    const Qt::DropAction action =
        runner() ? runner()(drag, supported, defaultAction) : drag->exec(supported, defaultAction);
    running() = outer;
    return action;
}

const QMimeData* ZuDragRunner::runningData()
{
    return running();
}

void ZuDragRunner::setRunner(Runner function)
{
    runner() = std::move(function);
}
