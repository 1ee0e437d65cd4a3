#include "cova/shell/covaprocessextension.h"

#include "cova/shell/covaextensionmenuclient.h"
#include "cova/shell/covaextensionview.h"

#include <new>

CovaProcessExtension::CovaProcessExtension(ZuObject* owner)
    : CovaBaseProcess(QStringLiteral("CovaProcessExtension"), owner)
{
}

bool CovaProcessExtension::canCloseHostProject(IZuHostProject*, int, int)
{
    return true;
}

void CovaProcessExtension::setHostState(int state, int, int)
{
    if (state == 0 || state == 1)
        attachHostProject();
}

bool CovaProcessExtension::hostStateQuery(int state)
{
    return state == 0;
}

ZuPluginUserInterface* CovaProcessExtension::createViewByName(const QString& viewName)
{
    if (viewName == QLatin1String(kEditorCovaViewName))
        return new CovaExtensionView(static_cast<ZuObject*>(this), true);
    return createView();
}

CovaProcessExtension* createProcessExtension(ZuObject* owner)
{
    return new (std::nothrow) CovaProcessExtension(owner);
}
