#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QGuiFader": a handle sliding along a track, optionally on the
// exponential scale.
class ZuGpiQGuiFader : public ZuGuiPanelItem
{
public:
    ZuGpiQGuiFader();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        QString faderBack;
        QString faderHandle;
        int width = 0;
        int height = 0;
        bool expScale = false;
    };
    Fields m_fields;
};
