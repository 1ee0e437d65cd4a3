/*
 * Hands the name and owner on to ZuObject and adds no state of its own.
 */
#include "host/zuhostaccess.h"

ZuHostAccess::ZuHostAccess(const QString& name, ZuObject* owner)
    : ZuObject(name, owner)
{
}
