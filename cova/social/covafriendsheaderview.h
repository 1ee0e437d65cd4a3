#pragma once

#include "views/zuguiheaderview.h"

#include <QCoreApplication>

// The column header of the friends page's list: fixed titles for name,
// instruments and skills, band and city in place of the model's title.
class CovaFriendsHeaderView : public ZuGuiHeaderView
{
    Q_DECLARE_TR_FUNCTIONS(CovaFriendsHeaderView)

public:
    using ZuGuiHeaderView::ZuGuiHeaderView;
    ~CovaFriendsHeaderView() override;

    // Nothing without a painter or a model.
    void paintSectionText(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
