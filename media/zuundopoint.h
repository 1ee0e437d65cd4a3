#pragma once

#include "framework/zunodesnapshot.h"

#include <QString>

// One undo point of a media project: the root track's subtree as it was
// recorded, kept in pieces shared with the project's other points, and the
// name it was recorded under.
struct ZuUndoPoint
{
    ZuNodeSnapshot snapshot;
    QString name;
};
