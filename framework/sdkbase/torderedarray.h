#pragma once

#include "framework/sdkbase/tarraybase.h"

namespace Tarvik {

// A TArrayBase kept sorted by key; elements with the same key keep the order
// in which they were added.
template <class T>
class TOrderedArray : public TArrayBase<T>
{
public:
    using typename TContainer<T>::Key;

    static constexpr std::int32_t kGrowthStep = 10;
    // Up to this many elements a linear scan is cheaper than a bisection.
    static constexpr std::int32_t kLinearScanLimit = 3;

    explicit TOrderedArray(std::int32_t capacity = 0)
        : TArrayBase<T>(capacity, kGrowthStep)
    {
    }

    TContainer<T>* newContainer() const override { return new (std::nothrow) TOrderedArray(); }

    // Inserts behind all elements with the same key.
    bool add(const T& element) override
    {
        return this->insertAt(upperBound(TContainer<T>::keyOf(element)), element);
    }

    std::int32_t occurrences(Key key) const override
    {
        const std::int32_t start = find(key);
        return start < 0 ? 0 : upperBound(key) - start;
    }

    // The position behind the last element whose key is not greater than key.
    std::int32_t upperBound(Key key) const
    {
        const T* elements = this->elements();
        const std::int32_t count = this->total();
        if (count <= kLinearScanLimit) {
            std::int32_t i = 0;
            while (i < count && TContainer<T>::keyOf(elements[i]) <= key)
                ++i;
            return i;
        }
        std::int32_t low = 0;
        std::int32_t high = count;
        while (low < high) {
            const std::int32_t middle = low + (high - low) / 2;
            if (TContainer<T>::keyOf(elements[middle]) <= key)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    // The position of the first element with the key, or -1.
    std::int32_t find(Key key) const
    {
        const T* elements = this->elements();
        const std::int32_t count = this->total();
        std::int32_t low = 0;
        if (count <= kLinearScanLimit) {
            while (low < count && TContainer<T>::keyOf(elements[low]) < key)
                ++low;
        } else {
            std::int32_t high = count;
            while (low < high) {
                const std::int32_t middle = low + (high - low) / 2;
                if (TContainer<T>::keyOf(elements[middle]) < key)
                    low = middle + 1;
                else
                    high = middle;
            }
        }
        return low < count && TContainer<T>::keyOf(elements[low]) == key ? low : -1;
    }

protected:
    std::int32_t indexOf(Key key) const override { return find(key); }
};

} // namespace Tarvik
