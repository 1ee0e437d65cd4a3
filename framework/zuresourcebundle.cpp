#include "framework/zuresourcebundle.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the bundle's function in the enclosing scope, so
// it is called here, outside any namespace.
void registerResourceBundle()
{
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(skin);
    Q_INIT_RESOURCE(registry);
}
