#pragma once

#include "views/zuguiheaderview.h"

#include <QCoreApplication>

// The column header of the inbox and outbox lists: fixed titles for the
// other user and for date and message in place of the model's title.
class CovaMessageHeaderView : public ZuGuiHeaderView
{
    Q_DECLARE_TR_FUNCTIONS(CovaMessageHeaderView)

public:
    using ZuGuiHeaderView::ZuGuiHeaderView;
    ~CovaMessageHeaderView() override;

    // Nothing without a painter or a model.
    void paintSectionText(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
