/*
 * Hands the model to the base row; the record's key starts as 0 and an empty path.
 */
#include "cova/social/covapojecttableitem.h"

#include "views/zutablemodel.h"

CovaPojectTableItem::CovaPojectTableItem(ZuTableModel* model)
    : ZuTableItem(model)
{
}
