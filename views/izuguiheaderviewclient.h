#pragma once

// The owning view's answers to a ZuGuiHeaderView about its sort buttons.
// The header never deletes its client.
class IZuGuiHeaderViewClient
{
public:
    // Whether the section shows the sort button.
    virtual bool hasSortButton(int logicalIndex) = 0;
    // 0 draws the button's lower frame, anything else the upper one.
    virtual int sortState(int logicalIndex) = 0;

protected:
    ~IZuGuiHeaderViewClient() = default;
};
