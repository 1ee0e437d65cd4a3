#pragma once

#include <QColor>
#include <QSize>
#include <QString>

// One column of a ZuTreeModel, copied by value: header text, size hint,
// background and the last sort order given for it (0 ascending, 1 descending).
class ZuTreeModelColumn
{
public:
    QString m_title;
    QSize m_sizeHint;
    QColor m_color;
    int m_sortState = 0;
};
