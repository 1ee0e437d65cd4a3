#include "cova/shell/covaprocessextension.h"

#include <new>

CovaProcessExtension::CovaProcessExtension(ZuObject* owner)
    : ZuGenericPlug(QStringLiteral("CovaProcessExtension"), owner)
{
}

CovaProcessExtension* createProcessExtension(ZuObject* owner)
{
    return new (std::nothrow) CovaProcessExtension(owner);
}
