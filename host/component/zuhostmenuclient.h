#pragma once

#include <string>
#include <vector>

class ZuHostMenuItem;

// The host menu entries that open views of the plug-in; owns its items.
class ZuHostMenuClient
{
public:
    ZuHostMenuClient() = default;
    virtual ~ZuHostMenuClient();

    ZuHostMenuClient(const ZuHostMenuClient&) = delete;
    ZuHostMenuClient& operator=(const ZuHostMenuClient&) = delete;

    // True when the name is not empty and some item has it as view name.
    bool hasMenuItem(const std::string& viewName) const;
    // True when some item with the view name has its flag set.
    bool menuItemFlag(const std::string& viewName) const;

    // Appends an item and takes it over.
    void addMenuItem(ZuHostMenuItem* item);

private:
    std::vector<ZuHostMenuItem*> m_items;
};
