#pragma once

#include <Qt>

#include <functional>

class QDrag;
class QMimeData;

// How the controls and views run a drag they start. The program runs it
// with QDrag::exec; a test installs a runner that delivers hand-built drag
// events instead, since a real drag waits for the user. GUI thread.
class ZuDragRunner
{
public:
    using Runner = std::function<Qt::DropAction(QDrag* drag, Qt::DropActions supported,
                                                Qt::DropAction defaultAction)>;

    // Runs the drag to its end; answers the action the target took
    // (Qt::IgnoreAction when nothing was dropped). The caller owns the drag.
    static Qt::DropAction exec(QDrag* drag, Qt::DropActions supported,
                               Qt::DropAction defaultAction = Qt::IgnoreAction);

    // The data of the drag this process is running, or null: a drop target
    // tells its own drags from other programs' by it.
    static const QMimeData* runningData();

    // An empty function restores QDrag::exec.
    static void setRunner(Runner runner);
};
