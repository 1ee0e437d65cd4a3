/*
 * Applies colours, process object, size and layout before it builds the pages.
 */
#include "cova/shell/covaextensionview.h"

#include "cova/shell/covabaseprocess.h"

namespace {


} // namespace

CovaExtensionView::CovaExtensionView(ZuObject* owner, bool collaborationLayout)
    : CovaBasePlugView(owner, false)
{
    setMainGradientColors();
    // The cast gives null for a null owner or one of another type.
    setProcessObject(dynamic_cast<CovaBaseProcess*>(owner));
    setResizable(true, kInitialWidth, kInitialHeight);
    setCollaborationLayout(collaborationLayout);
    buildView();
}

CovaExtensionView::~CovaExtensionView()
{
    deleteChildWidgets();
}
