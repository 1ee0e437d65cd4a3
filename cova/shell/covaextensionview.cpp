#include "cova/shell/covaextensionview.h"

CovaExtensionView::CovaExtensionView(ZuObject* owner)
    : CovaBasePlugView(owner)
{
    setResizable(false, kInitialWidth, kInitialHeight);
    buildView();
}

CovaExtensionView::~CovaExtensionView()
{
    deleteChildWidgets();
}
