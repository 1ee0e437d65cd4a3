#pragma once

#include "controls/zuguipanelitem.h"

// Item type "QGuiImage": a plain image, bound to no value.
class ZuGpiQGuiImage : public ZuGuiPanelItem
{
public:
    ZuGpiQGuiImage();

    bool readTemplate(const QDomElement& element) override;
    QWidget* createWidget(ZuGuiPanel* panel, IGuiPanelItemHandler* handler, const QDomElement& element) override;
    ZuGuiPanelItem* clone() override;

private:
    struct Fields
    {
        QString fileName;
    };
    Fields m_fields;
};
