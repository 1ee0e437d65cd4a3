#include "plugins/zukeyview.h"

namespace {

// GUI thread only.
int keyViews = 0;

} // namespace

ZuKeyView::ZuKeyView()
{
    ++keyViews;
}

ZuKeyView::~ZuKeyView()
{
    --keyViews;
}

int ZuKeyView::liveCount()
{
    return keyViews;
}
