#pragma once

#include "framework/zuobject.h"

#include <cstdint>

// The description of one video frame: its size pair, the integer the host
// reports beside the data, and the data, which belongs to the host and is
// valid only while the frame is being handed on.
class ZuPixelBox : public ZuObject
{
public:
    explicit ZuPixelBox(ZuObject* owner);

    std::int32_t firstDimension() const { return m_firstDimension; }
    std::int32_t secondDimension() const { return m_secondDimension; }
    std::int32_t dataSize() const { return m_dataSize; }
    void* data() const { return m_data; }

    void setDimensions(std::int32_t first, std::int32_t second);
    void setData(void* data, std::int32_t size);
    // Forgets the data once the host may reuse it; the dimensions stay.
    void clearData() { setData(nullptr, 0); }

private:
    std::int32_t m_firstDimension = 0;
    std::int32_t m_secondDimension = 0;
    std::int32_t m_dataSize = 0;
    void* m_data = nullptr;
};
