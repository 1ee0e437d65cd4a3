/*
 * Keeps each record in its own heap node, with pointers to both ends. Adding and taking the first
 * element need no walk; index access, and unlinking any node but the head, walk from the head.
 * Single-node removals all go through unlink, which keeps head, tail and count in step and frees
 * the node. Elements never move in memory, so a reference to one stays valid until its own node is
 * removed.
 */
#pragma once

#include "framework/sdkbase/tcontainer.h"
#include "framework/sdkbase/tlinkedlistiterator.h"

#include <new>

namespace Tarvik {

// A singly linked list of plain records, oldest first. A node that cannot be
// allocated is left out and add answers false.
template <class T>
class TLinkedList : public TContainer<T>
{
public:
    using typename TContainer<T>::Key;

    struct Node
    {
        T element;
        Node* next;
    };

    TLinkedList() = default;
    ~TLinkedList() override { removeAll(); }
    TLinkedList(const TLinkedList&) = delete;
    TLinkedList& operator=(const TLinkedList&) = delete;

    TContainer<T>* newContainer() const override { return new (std::nothrow) TLinkedList(); }

    std::int32_t total() const override { return m_count; }
    bool isEmpty() const override { return m_count == 0; }
    // A list holds exactly its elements.
    std::int32_t capacity() const override { return m_count; }

    // Appends.
    bool add(const T& element) override
    {
        Node* node = new (std::nothrow) Node{element, nullptr};
        if (!node)
            return false;
        // Head and tail are both null in an empty list, so without a tail the new node becomes the
        // head as well.
        if (m_tail)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        ++m_count;
        return true;
    }
    // The iterator moves on to the next node.
    bool removeAt(TIterator<T>& iterator) override
    {
        auto* listIterator = dynamic_cast<TLinkedListIterator<T>*>(&iterator);
        if (!listIterator || &listIterator->container() != this || !listIterator->node())
            return false;
        Node* node = listIterator->node();
        // The iterator has to move first, because unlink deletes the node and its next pointer
        // with it.
        listIterator->setNode(node->next);
        return unlink(node);
    }
    bool remove(Key key) override
    {
        for (Node* node = m_head; node; node = node->next) {
            // Only the first match goes, and the loop must end here since node has been deleted.
            // Callers that want all matches gone repeat the call until it answers false.
            if (TContainer<T>::keyOf(node->element) == key)
                return unlink(node);
        }
        return false;
    }
    // An invalid index gives a null node, which unlink refuses.
    bool removeAt(std::int32_t index) override { return unlink(nodeAt(index)); }
    void removeAll() override
    {
        Node* node = m_head;
        while (node) {
            // Read before the delete, as the node is gone afterwards.
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    const T& at(std::int32_t index) const override
    {
        const Node* node = nodeAt(index);
        return node ? node->element : this->m_null;
    }
    const T& lookup(Key key) const override
    {
        for (const Node* node = m_head; node; node = node->next) {
            if (TContainer<T>::keyOf(node->element) == key)
                return node->element;
        }
        return this->m_null;
    }
    bool contains(Key key) const override { return occurrences(key) > 0; }
    std::int32_t occurrences(Key key) const override
    {
        std::int32_t found = 0;
        for (const Node* node = m_head; node; node = node->next) {
            if (TContainer<T>::keyOf(node->element) == key)
                ++found;
        }
        return found;
    }
    TIterator<T>* newIterator() const override
    {
        // In an empty list the head is null and the iterator is done at once.
        return new (std::nothrow) TLinkedListIterator<T>(*this, m_head);
    }

    // Take the first or last element out; the null element when empty.
    T takeFirst()
    {
        if (!m_head)
            return this->m_null;
        // Copied out before unlink frees the node, which is why the element is returned by value.
        const T element = m_head->element;
        unlink(m_head);
        return element;
    }
    T takeLast()
    {
        if (!m_tail)
            return this->m_null;
        const T element = m_tail->element;
        unlink(m_tail);
        return element;
    }

    // Nodes, for the iterator.
    Node* headNode() const { return m_head; }
    Node* tailNode() const { return m_tail; }
    // The head has no predecessor and gives null; an iterator stepping back from the head becomes
    // done that way.
    Node* nodeBefore(const Node* node) const
    {
        for (Node* candidate = m_head; candidate; candidate = candidate->next) {
            if (candidate->next == node)
                return candidate;
        }
        return nullptr;
    }

private:
    Node* nodeAt(std::int32_t index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* node = m_head;
        // Index 0 takes no step, index 2 follows two links.
        while (index-- > 0)
            node = node->next;
        return node;
    }

    // Takes a node out and deletes it; the pointer is dangling for the caller afterwards.
    bool unlink(Node* node)
    {
        if (!node)
            return false;
        Node* before = node == m_head ? nullptr : nodeBefore(node);
        // No predecessor for a node that is not the head means it is not in this list, so nothing
        // is changed or deleted.
        if (node != m_head && !before)
            return false;
        if (before)
            before->next = node->next;
        else
            m_head = node->next;
        // Removing the only node leaves before null, so head and tail both end up null.
        if (node == m_tail)
            m_tail = before;
        delete node;
        --m_count;
        return true;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    std::int32_t m_count = 0;
};

} // namespace Tarvik
