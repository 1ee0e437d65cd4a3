#pragma once

#include "views/zumodelitem.h"

// Cell item of ZuTableModel; views tell their row classes apart by cast.
class ZuTableItem : public ZuModelItem
{
    Q_OBJECT

public:
    explicit ZuTableItem(QObject* parent);
};
