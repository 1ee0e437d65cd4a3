#include "cova/shell/covaprocessextension.h"

#include "cova/shell/covaextensionview.h"

#include <new>

namespace {
const QString kEditorViewName = QStringLiteral("EditorCovaView");
}

CovaProcessExtension::CovaProcessExtension(ZuObject* owner)
    : CovaBaseProcess(QStringLiteral("CovaProcessExtension"), owner)
{
}

ZuPluginUserInterface* CovaProcessExtension::createViewByName(const QString& viewName)
{
    if (viewName == kEditorViewName)
        return new CovaExtensionView(static_cast<ZuObject*>(this));
    return createView();
}

CovaProcessExtension* createProcessExtension(ZuObject* owner)
{
    return new (std::nothrow) CovaProcessExtension(owner);
}
