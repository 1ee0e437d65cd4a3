/*
 * Keeps menu items in the order added and finds them by view name with a linear search; duplicate
 * names are allowed.
 */
#include "host/component/zuhostmenuclient.h"

#include "host/component/zuhostmenuitem.h"

ZuHostMenuClient::~ZuHostMenuClient()
{
    for (ZuHostMenuItem* item : m_items)
        delete item;
}

bool ZuHostMenuClient::hasMenuItem(const std::string& viewName) const
{
    if (viewName.empty())
        return false;
    for (const ZuHostMenuItem* item : m_items) {
        if (item->viewName() == viewName)
            return true;
    }
    return false;
}

bool ZuHostMenuClient::menuItemFlag(const std::string& viewName) const
{
    for (const ZuHostMenuItem* item : m_items) {
        // An unflagged match does not end the search, since a later duplicate may be flagged.
        if (item->viewName() == viewName && item->flag())
            return true;
    }
    return false;
}

void ZuHostMenuClient::addMenuItem(ZuHostMenuItem* item)
{
    // Dropping null here lets the loops dereference items unchecked.
    if (item)
        m_items.push_back(item);
}
