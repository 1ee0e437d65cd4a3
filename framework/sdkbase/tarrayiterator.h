/*
 * Walks an array by index and fetches each element through the array, so the iterator itself
 * survives a reallocation. It holds a reference, so the array must outlive it.
 */
#pragma once

#include "framework/sdkbase/titerator.h"

#include <cstdint>

namespace Tarvik {

template <class T>
class TArrayBase;

// Iterator over a TArrayBase, by index.
template <class T>
class TArrayIterator : public TIterator<T>
{
public:
    TArrayIterator(const TArrayBase<T>& array, std::int32_t index)
        : m_array(array), m_index(index)
    {
    }

    bool done() const override { return m_index < 0 || m_index >= m_array.total(); }
    const T& next() override
    {
        const T& element = current();
        // Stepping stops outside the array: with 3 elements next ends at 3 and previous at -1, and
        // neither call moves it from there.
        if (!done())
            ++m_index;
        return element;
    }
    const T& previous() override
    {
        const T& element = current();
        if (!done())
            --m_index;
        return element;
    }
    const T& current() const override { return m_array.at(m_index); }
    void first() override { m_index = 0; }
    // On an empty array this gives -1, which counts as done.
    void last() override { m_index = m_array.total() - 1; }

    // The array walked and the position in it.
    const TArrayBase<T>& container() const { return m_array; }
    std::int32_t index() const { return m_index; }

private:
    const TArrayBase<T>& m_array;
    std::int32_t m_index;
};

} // namespace Tarvik
