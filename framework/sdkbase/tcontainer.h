#pragma once

#include "framework/sdkbase/titerator.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tarvik {

// Abstract base of the SDK containers. Elements are plain records whose
// first 64-bit half is their key; operations that answer an element answer
// the null element (all zero) for an invalid position or key.
template <class T>
class TContainer
{
    static_assert(std::is_trivially_copyable<T>::value, "elements are copied as bytes");
    static_assert(sizeof(T) >= sizeof(std::uint64_t), "an element starts with its key");

public:
    using Key = std::uint64_t;

    virtual ~TContainer() = default;

    // A new empty container of the same kind (null when out of memory).
    virtual TContainer* newContainer() const = 0;

    // Size.
    virtual std::int32_t total() const = 0;
    virtual bool isEmpty() const = 0;
    virtual std::int32_t capacity() const = 0;

    // Adding and removing; false when nothing was added or removed.
    virtual bool add(const T& element) = 0;
    virtual bool removeAt(TIterator<T>& iterator) = 0;
    virtual bool remove(Key key) = 0;
    virtual bool removeAt(std::int32_t index) = 0;
    virtual void removeAll() = 0;

    // Access.
    virtual const T& at(std::int32_t index) const = 0;
    virtual const T& lookup(Key key) const = 0;
    virtual bool contains(Key key) const = 0;
    virtual std::int32_t occurrences(Key key) const = 0;
    // An iterator at the start, owned by the caller (null when out of memory).
    virtual TIterator<T>* newIterator() const = 0;

    // The key of an element: its first 64-bit half.
    static Key keyOf(const T& element)
    {
        Key key;
        std::memcpy(&key, &element, sizeof key);
        return key;
    }

    const T& nullElement() const { return m_null; }

protected:
    T m_null{};
};

} // namespace Tarvik
