/*
 * Chooses the main window by application mode, with nothrow new so that a failed allocation of the
 * window object gives null instead of an exception.
 */
#include "cova/shell/createmainview.h"

#include "cova/shell/covaextensionview.h"
#include "cova/shell/covaplugview.h"
#include "framework/zuapplicationbase.h"

#include <new>

ZuGenericPlugView* createMainView(ZuObject* owner)
{
    if (ZuApplicationBase::applicationMode() != ZuApplicationBase::kModeStandAlone)
        return new (std::nothrow) CovaExtensionView(owner, true);
    return new (std::nothrow) CovaPlugView(owner, true);
}
