/*
 * Stores a frame's dimensions and its data pointer as given; the bytes are neither copied nor
 * freed here.
 */
#include "host/devices/zupixelbox.h"

ZuPixelBox::ZuPixelBox(ZuObject* owner)
    : ZuObject(QStringLiteral("ZuPixelBox"), owner)
{
}

void ZuPixelBox::setDimensions(std::int32_t first, std::int32_t second)
{
    m_firstDimension = first;
    m_secondDimension = second;
}

void ZuPixelBox::setData(void* data, std::int32_t size)
{
    m_data = data;
    m_dataSize = size;
}
