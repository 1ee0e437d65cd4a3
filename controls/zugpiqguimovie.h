/*
 * Declares the item type that turns filmstrip markup into a QGuiMovie, with field defaults for the
 * attributes left out.
 */
#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QGuiMovie": a filmstrip showing a value, set by dragging.
class ZuGpiQGuiMovie : public ZuGuiPanelItem
{
public:
    ZuGpiQGuiMovie();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        QString fileName;
        int numMaps = 1;
        bool horizontal = true;
        bool mouseHorizontal = true;
        bool mouseOpposite = true;
        // Negative stands for no fixed value; createWidget passes on values from 0.0 up.
        double fixedMouseValue = -1.0;
        bool mouseEnabled = true;
    };
    Fields m_fields;
};
