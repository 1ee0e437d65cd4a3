#pragma once

#include <QTableView>

// Table view that paints no frame of its own; the viewport paints the cells
// and headers as usual.
class ZuGuiTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ZuGuiTableView(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
