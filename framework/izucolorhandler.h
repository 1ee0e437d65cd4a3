#pragma once

#include <QColor>

// How a skin panel's colour control reads and sets its owner's colour.
class IZuColorHandler
{
public:
    virtual ~IZuColorHandler() = default;

    virtual QColor color() const = 0;
    virtual void setColor(const QColor& color) = 0;
    virtual bool canEditColor() const = 0;
};
