/*
 * Stores plain records in one contiguous C-heap block. Insertions go through insertAt, which calls
 * grow once the count has reached the capacity; grow picks the new size and resize reallocates.
 * Slots from m_count up to m_capacity hold the null element: resize fills new ones and removals
 * reset vacated ones. The calls remove, lookup and contains find their element through the virtual
 * indexOf, so a subclass with another search changes all three together. References into the block
 * do not survive growth.
 */
#pragma once

#include "framework/sdkbase/tarrayiterator.h"
#include "framework/sdkbase/tcontainer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace Tarvik {

// A growable array of plain records. The growth step is 0 (never grow),
// kGrowDouble (double the capacity, kFirstDoubledCapacity from empty) or the
// number of elements added each time. A failed allocation leaves the array
// as it was and the operation answers false.
template <class T>
class TArrayBase : public TContainer<T>
{
public:
    using typename TContainer<T>::Key;

    static constexpr std::int32_t kGrowDouble = -1;
    static constexpr std::int32_t kFirstDoubledCapacity = 10;

    explicit TArrayBase(std::int32_t capacity = 0, std::int32_t growthStep = kGrowDouble)
        : m_growthStep(growthStep)
    {
        // With a growth step of 0 this is the only allocation the array makes, so the capacity
        // given here is then a fixed limit.
        if (capacity > 0)
            resize(capacity);
    }
    ~TArrayBase() override { std::free(m_elements); }
    TArrayBase(const TArrayBase&) = delete;
    TArrayBase& operator=(const TArrayBase&) = delete;

    TContainer<T>* newContainer() const override
    {
        // The growth step carries over to the new array, the capacity does not.
        return new (std::nothrow) TArrayBase(0, m_growthStep);
    }

    std::int32_t total() const override { return m_count; }
    bool isEmpty() const override { return m_count == 0; }
    std::int32_t capacity() const override { return m_capacity; }
    std::int32_t growthStep() const { return m_growthStep; }

    // Appends.
    bool add(const T& element) override { return insertAt(m_count, element); }
    bool removeAt(TIterator<T>& iterator) override
    {
        // The cast refuses iterators of other container kinds and the address check those of
        // another array, whose index would mean nothing here.
        auto* arrayIterator = dynamic_cast<TArrayIterator<T>*>(&iterator);
        if (!arrayIterator || &arrayIterator->container() != this)
            return false;
        // The iterator keeps its index, which now holds the next element.
        return removeAt(arrayIterator->index());
    }
    bool remove(Key key) override
    {
        const std::int32_t index = indexOf(key);
        return index >= 0 && removeAt(index);
    }
    bool removeAt(std::int32_t index) override
    {
        if (index < 0 || index >= m_count)
            return false;
        // The ranges overlap, hence memmove. Removing index 1 of 5 elements moves 5 - 1 - 1 = 3
        // records down.
        std::memmove(static_cast<void*>(m_elements + index), m_elements + index + 1,
                     sizeof(T) * static_cast<std::size_t>(m_count - index - 1));
        --m_count;
        m_elements[m_count] = this->m_null;
        return true;
    }
    void removeAll() override
    {
        for (std::int32_t i = 0; i < m_count; ++i)
            m_elements[i] = this->m_null;
        // The block and its capacity are kept for later additions.
        m_count = 0;
    }

    const T& at(std::int32_t index) const override
    {
        if (index < 0 || index >= m_count)
            return this->m_null;
        return m_elements[index];
    }
    // A missing key gives index -1, which at answers with the null element.
    const T& lookup(Key key) const override { return at(indexOf(key)); }
    bool contains(Key key) const override { return indexOf(key) >= 0; }
    std::int32_t occurrences(Key key) const override
    {
        std::int32_t found = 0;
        for (std::int32_t i = 0; i < m_count; ++i) {
            if (TContainer<T>::keyOf(m_elements[i]) == key)
                ++found;
        }
        return found;
    }
    TIterator<T>* newIterator() const override
    {
        return new (std::nothrow) TArrayIterator<T>(*this, 0);
    }

protected:
    // The position of the first element with the key, or -1.
    virtual std::int32_t indexOf(Key key) const
    {
        for (std::int32_t i = 0; i < m_count; ++i) {
            if (TContainer<T>::keyOf(m_elements[i]) == key)
                return i;
        }
        return -1;
    }

    // Inserts before index, growing when full.
    bool insertAt(std::int32_t index, const T& element)
    {
        // An index equal to m_count is valid: it appends, and the move below then covers zero
        // bytes.
        if (index < 0 || index > m_count)
            return false;
        // Room must exist before the move, which writes one slot past the last element.
        if (m_count >= m_capacity && !grow())
            return false;
        std::memmove(static_cast<void*>(m_elements + index + 1), m_elements + index,
                     sizeof(T) * static_cast<std::size_t>(m_count - index));
        m_elements[index] = element;
        ++m_count;
        return true;
    }

    const T* elements() const { return m_elements; }

private:
    bool grow()
    {
        // Computed in 64 bits so that doubling a large capacity cannot overflow before it is
        // clamped. Doubling from empty gives 10, 20, 40; a step of 10 gives 10, 20, 30.
        std::int64_t wanted = 0;
        if (m_growthStep == 0)
            return false;
        if (m_growthStep == kGrowDouble)
            wanted = m_capacity < 1 ? kFirstDoubledCapacity : std::int64_t(m_capacity) * 2;
        else if (m_growthStep > 0)
            wanted = std::int64_t(m_capacity) + m_growthStep;
        else
            return false;
        // The smaller of what a 32-bit index can count and how many records fit a size_t byte
        // size.
        const std::int64_t limit =
            std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::size_t>::max() / sizeof(T));
        if (wanted > limit)
            wanted = limit;
        // At the limit there is nothing left to gain, so the insertion fails.
        if (wanted <= m_capacity)
            return false;
        return resize(static_cast<std::int32_t>(wanted));
    }

    bool resize(std::int32_t capacity)
    {
        // The result goes to a local first: on failure realloc leaves the old block valid, and
        // m_elements must still own it. A null m_elements makes this a plain allocation.
        void* grown = std::realloc(m_elements, sizeof(T) * static_cast<std::size_t>(capacity));
        if (!grown)
            return false;
        m_elements = static_cast<T*>(grown);
        // realloc leaves the added tail uninitialised.
        for (std::int32_t i = m_capacity; i < capacity; ++i)
            m_elements[i] = this->m_null;
        m_capacity = capacity;
        return true;
    }

    std::int32_t m_capacity = 0;
    std::int32_t m_growthStep;
    std::int32_t m_count = 0;
    T* m_elements = nullptr;
};

} // namespace Tarvik
