/*
 * Only hands name and owner to ZuObject; subclasses do the writing.
 */
#include "host/access/zuhostprojectadapter.h"

ZuHostProjectAdapter::ZuHostProjectAdapter(const QString& name, ZuObject* owner)
    : ZuObject(name, owner)
{
}
