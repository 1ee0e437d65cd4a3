#pragma once

#include <QDomDocument>
#include <QString>

// One undo point of a media project: a node document of the root track's
// subtree and the name it was recorded under.
struct ZuUndoPoint
{
    QDomDocument snapshot;
    QString name;
};
