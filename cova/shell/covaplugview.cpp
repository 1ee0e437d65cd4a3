#include "cova/shell/covaplugview.h"

CovaPlugView::CovaPlugView(ZuObject* owner)
    : CovaBasePlugView(owner)
{
    setResizable(true, kInitialWidth, kInitialHeight);
    buildView();
}

CovaPlugView::~CovaPlugView()
{
    deleteChildWidgets();
}
