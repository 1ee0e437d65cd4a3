#include "cova/shell/covaprocessextension.h"

CovaProcessExtension::CovaProcessExtension(ZuObject* owner)
    : ZuGenericPlug(QStringLiteral("CovaProcessExtension"), owner)
{
}
