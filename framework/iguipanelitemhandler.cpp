/*
 * Gives panel owners neutral defaults, so that they override only what they need: no meter values,
 * no item taken over, no condition met.
 */
#include "framework/iguipanelitemhandler.h"

IGuiPanelItemHandler::IGuiPanelItemHandler() = default;

IGuiPanelItemHandler::~IGuiPanelItemHandler() = default;

QList<QGuiValue*> IGuiPanelItemHandler::meterValues(const QString&, int)
{
    return {};
}

bool IGuiPanelItemHandler::handleItem(QDomElement)
{
    return false;
}

bool IGuiPanelItemHandler::checkCondition(const QString&)
{
    return false;
}

IZuColorHandler* IGuiPanelItemHandler::colorHandler()
{
    return nullptr;
}
