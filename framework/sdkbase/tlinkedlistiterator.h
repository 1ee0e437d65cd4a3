#pragma once

#include "framework/sdkbase/titerator.h"

namespace Tarvik {

template <class T>
class TLinkedList;

// Iterator over a TLinkedList, by node.
template <class T>
class TLinkedListIterator : public TIterator<T>
{
public:
    using Node = typename TLinkedList<T>::Node;

    TLinkedListIterator(const TLinkedList<T>& list, Node* current)
        : m_list(list), m_current(current)
    {
    }

    bool done() const override { return !m_current; }
    const T& next() override
    {
        const T& element = current();
        if (m_current)
            m_current = m_current->next;
        return element;
    }
    // A singly linked list finds the previous node from its head.
    const T& previous() override
    {
        const T& element = current();
        if (m_current)
            m_current = m_list.nodeBefore(m_current);
        return element;
    }
    const T& current() const override
    {
        return m_current ? m_current->element : m_list.nullElement();
    }
    void first() override { m_current = m_list.headNode(); }
    void last() override { m_current = m_list.tailNode(); }

    // The list walked and the node the iterator stands on.
    const TLinkedList<T>& container() const { return m_list; }
    Node* node() const { return m_current; }
    void setNode(Node* node) { m_current = node; }

private:
    const TLinkedList<T>& m_list;
    Node* m_current;
};

} // namespace Tarvik
