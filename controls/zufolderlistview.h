#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class ZuNode;

// The header of a folder track: an icon square at the left and the node's
// name beside it.
class ZuFolderListView : public QFrame
{
    Q_OBJECT

public:
    ZuFolderListView(ZuNode* node, QWidget* parent);

    QString nameText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QLabel> m_icon;
    QPointer<QLabel> m_name;
};
