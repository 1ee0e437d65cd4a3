/*
 * Stores a cell's values; the setters here emit no change signal.
 */
#include "views/zumodelitem.h"

ZuModelItem::ZuModelItem(QObject* parent)
    : QObject(parent)
    , ZuObject(QStringLiteral("ZuModelItem"), nullptr)
{
}

void ZuModelItem::setHighlightColors(const QColor& start, const QColor& end)
{
    m_highlightStartColor = start;
    m_highlightEndColor = end;
}

void ZuModelItem::setSizeHint(const QSize& size)
{
    m_sizeHint = size;
    // Set even for an invalid size, so the flag alone tells.
    m_hasSizeHint = true;
}
