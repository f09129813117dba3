#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// An ordered list of pointers that does not own what it points to.
//
// Nodes come from blocks of `blockSize` nodes; a removed node goes back to
// the list's own free chain and is reused by the next append, so a list that
// is filled and emptied forever never takes more memory than its peak count
// needs. The block size only tunes how often the allocator is asked.
template <typename T>
class PointerList {
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        T* element = nullptr;
    };

public:
    // An opaque place in the list; null means "past the end".
    using Position = Node*;

    explicit PointerList(int blockSize = 10) : m_blockSize(blockSize > 0 ? blockSize : 1) {}
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    void AddTail(T* element)
    {
        Node* node = TakeFreeNode();
        node->element = element;
        node->prev = m_tail;
        node->next = nullptr;
        (m_tail ? m_tail->next : m_head) = node;
        m_tail = node;
        ++m_count;
    }

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    Position GetHeadPosition() const { return m_head; }

    // Returns the element at `position` and moves `position` to the next one.
    T* GetNext(Position& position) const
    {
        T* element = position->element;
        position = position->next;
        return element;
    }

    // The position of the element at `index`, or null when there is none.
    Position FindIndex(int index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Position position = m_head;
        while (index-- > 0)
            position = position->next;
        return position;
    }

    T* GetAt(Position position) const { return position->element; }

    void RemoveAt(Position position)
    {
        (position->prev ? position->prev->next : m_head) = position->next;
        (position->next ? position->next->prev : m_tail) = position->prev;
        position->element = nullptr;
        position->prev = nullptr;
        position->next = m_freeNodes;
        m_freeNodes = position;
        --m_count;
    }

    // Calls `visit` on each element, head to tail.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (Position position = m_head; position; position = position->next)
            visit(position->element);
    }

    // Removes, in one pass and keeping the order of the rest, every element
    // for which `shouldRemove` is true; `onRemoved` is then given it.
    template <typename Predicate, typename OnRemoved>
    void RemoveIf(Predicate&& shouldRemove, OnRemoved&& onRemoved)
    {
        Position position = m_head;
        while (position) {
            Position next = position->next;
            T* element = position->element;
            if (shouldRemove(element)) {
                RemoveAt(position);
                onRemoved(element);
            }
            position = next;
        }
    }

private:
    Node* TakeFreeNode()
    {
        if (!m_freeNodes) {
            m_blocks.push_back(std::make_unique<Node[]>(static_cast<std::size_t>(m_blockSize)));
            Node* block = m_blocks.back().get();
            for (int i = 0; i < m_blockSize; ++i) {
                block[i].next = m_freeNodes;
                m_freeNodes = &block[i];
            }
        }
        Node* node = m_freeNodes;
        m_freeNodes = node->next;
        return node;
    }

    int m_blockSize;
    int m_count = 0;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_freeNodes = nullptr;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
};
