#include "cova/shell/createmainview.h"

#include "cova/shell/covaextensionview.h"
#include "cova/shell/covaplugview.h"
#include "framework/zuapplicationbase.h"

ZuGenericPlugView* createMainView(ZuObject* owner)
{
    if (ZuApplicationBase::applicationMode() == ZuApplicationBase::kModeStandAlone)
        return new CovaPlugView(owner);
    return new CovaExtensionView(owner);
}
