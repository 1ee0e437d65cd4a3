#pragma once

namespace Tarvik {

// Walks an SDK container.
template <class T>
class TIterator
{
public:
    virtual ~TIterator() = default;

    // Whether the position is outside the container.
    virtual bool done() const = 0;
    // Answers the current element and moves to the next one.
    virtual const T& next() = 0;
    // Answers the current element and moves to the previous one.
    virtual const T& previous() = 0;
    // The element at the position, or the container's null element.
    virtual const T& current() const = 0;
    // Back to the start, or to the end.
    virtual void first() = 0;
    virtual void last() = 0;
};

} // namespace Tarvik
