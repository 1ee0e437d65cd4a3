#pragma once

#include "controls/zugradientframe.h"

#include <QPointer>
#include <QLabel>

class ZuNode;

// The header of a folder track: a gradient frame with the folder icon in a
// square at the left and the node's name beside it.
class ZuFolderListView : public ZuGradientFrame
{
    Q_OBJECT

public:
    ZuFolderListView(ZuNode* node, QWidget* parent);

    QString nameText() const;
    QLabel* iconLabel() const { return m_icon.data(); }
    QLabel* nameLabel() const { return m_name.data(); }

public slots:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QLabel> m_icon;
    QPointer<QLabel> m_name;
};
