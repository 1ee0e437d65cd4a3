/*
 * Keeps the message mark of a tree row and tells the model's views whenever it is set.
 */
#include "views/zumediaprojecttreeitem.h"

#include "views/zutreemodel.h"

ZuMediaProjectTreeItem::ZuMediaProjectTreeItem(ZuTreeModel* model)
    : ZuTreeModelItem(model)
    , m_model(model)
{
}

void ZuMediaProjectTreeItem::setNewMessages(bool newMessages)
{
    m_newMessages = newMessages;
    if (m_model)
        emit m_model->layoutChanged();
}
