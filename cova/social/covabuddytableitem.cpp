/*
 * Carries a user's friendship and online codes from a table row to its painter. codeData() wraps
 * each code in its own registered enum type, and codeOf() unwraps it to a plain int.
 */
#include "cova/social/covabuddytableitem.h"

#include "views/zutablemodel.h"

#include <QVariant>

namespace {
// Registered once, before the first row answers a role.
const int kRegistered = [] {
    qRegisterMetaType<CovaBuddyType>("CovaBuddyType");
    qRegisterMetaType<CovaBuddyOnlineType>("CovaBuddyOnlineType");
    return 0;
}();
} // namespace

CovaBuddyTableItem::CovaBuddyTableItem(ZuTableModel* model)
    : ZuTableItem(model)
{
    Q_UNUSED(kRegistered)
}

QVariant CovaBuddyTableItem::codeData(const ZuTableItem* item, int role)
{
    // The cast gives null for a null item as well as for a row of another class.
    const auto* buddy = qobject_cast<const CovaBuddyTableItem*>(item);
    if (!buddy)
        return QVariant();
    if (role == kBuddyTypeRole)
        return QVariant::fromValue(static_cast<CovaBuddyType>(buddy->buddyType()));
    if (role == kOnlineTypeRole)
        return QVariant::fromValue(static_cast<CovaBuddyOnlineType>(buddy->onlineType()));
    return QVariant();
}

int CovaBuddyTableItem::codeOf(const QVariant& data)
{
    if (data.userType() == qMetaTypeId<CovaBuddyType>())
        return data.value<CovaBuddyType>();
    if (data.userType() == qMetaTypeId<CovaBuddyOnlineType>())
        return data.value<CovaBuddyOnlineType>();
    // Other types go through toInt(): the text "2" gives 2, while "x" or an invalid variant gives
    // 0.
    bool ok = false;
    const int code = data.toInt(&ok);
    return ok ? code : 0;
}
