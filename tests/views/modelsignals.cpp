/*
 * Registers the two argument types of the layout signals as metatypes and returns true, so a
 * static initializer can hold the call.
 */
#include "views/modelsignals.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPersistentModelIndex>

namespace orvanta::test {

bool registerLayoutSignalTypes()
{
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    return true;
}

} // namespace orvanta::test
