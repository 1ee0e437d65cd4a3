#include "cova/shell/covaprocessextension.h"

#include "cova/shell/covaextensionmenuclient.h"
#include "cova/shell/covaextensionview.h"

#include <new>

CovaProcessExtension::CovaProcessExtension(ZuObject* owner)
    : CovaBaseProcess(QStringLiteral("CovaProcessExtension"), owner)
{
}

ZuPluginUserInterface* CovaProcessExtension::createViewByName(const QString& viewName)
{
    if (viewName == QLatin1String(kEditorCovaViewName))
        return new CovaExtensionView(static_cast<ZuObject*>(this));
    return createView();
}

CovaProcessExtension* createProcessExtension(ZuObject* owner)
{
    return new (std::nothrow) CovaProcessExtension(owner);
}
