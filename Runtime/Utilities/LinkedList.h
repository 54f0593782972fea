#pragma once
// The engine's intrusive doubly linked list: the element lives inside the listed object, so linking never
// allocates. A list is a sentinel head; new elements go to the front and walks go from the back (head.prev
// toward head), so they meet the oldest element first. No locking: a list is guarded by its owner.
// Elements unlink themselves when destroyed; a destroyed head unlinks all its elements.

#include <cstddef>

class LinkedListElement
{
public:
    LinkedListElement() : next(nullptr), prev(nullptr) {}
    ~LinkedListElement() { RemoveFromList(); }
    LinkedListElement(const LinkedListElement&) = delete;
    LinkedListElement& operator=(const LinkedListElement&) = delete;

    bool IsInList() const { return next != nullptr; }

    void RemoveFromList()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        next = nullptr;
        prev = nullptr;
    }

    // Unlinks this element if needed and links it directly after node (toward the back).
    void InsertAfter(LinkedListElement& node)
    {
        if (&node == this)
            return;
        RemoveFromList();
        next = node.next;
        prev = &node;
        node.next->prev = this;
        node.next = this;
    }

    // Toward the back of the list, and toward the front.
    LinkedListElement* next;
    LinkedListElement* prev;
};

// An element that points back at its owner, as most listed objects keep it.
template <class T> class ListNode : public LinkedListElement
{
public:
    explicit ListNode(T* data = nullptr) : m_Data(data) {}
    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }

private:
    T* m_Data;
};

class LinkedList : public LinkedListElement
{
public:
    LinkedList()
    {
        next = this;
        prev = this;
    }
    ~LinkedList()
    {
        Clear();
        next = nullptr;
        prev = nullptr;
    }

    bool empty() const { return next == this; }
    // Null when the list is empty.
    LinkedListElement* front() const { return empty() ? nullptr : next; }
    LinkedListElement* back() const { return empty() ? nullptr : prev; }

    void PushFront(LinkedListElement& element)
    {
        element.RemoveFromList();
        element.next = next;
        element.prev = this;
        next->prev = &element;
        next = &element;
    }

    static void InsertAfter(LinkedListElement& node, LinkedListElement& element)
    {
        element.InsertAfter(node);
    }

    // Moves every element of source to the front of this list, keeping their order.
    void MoveAllToFront(LinkedList& source)
    {
        if (&source == this)
            return;
        while (!source.empty())
            PushFront(*source.prev);
    }

    void Clear()
    {
        LinkedListElement* element = next;
        while (element != this)
        {
            LinkedListElement* following = element->next;
            element->next = nullptr;
            element->prev = nullptr;
            element = following;
        }
        next = this;
        prev = this;
    }

    size_t Size() const
    {
        size_t count = 0;
        for (const LinkedListElement* element = prev; element != this; element = element->prev)
            ++count;
        return count;
    }

    void Swap(LinkedList& other)
    {
        if (&other == this)
            return;
        LinkedListElement* const otherNext = other.next;
        LinkedListElement* const otherPrev = other.prev;
        other.next = next;
        other.prev = prev;
        next = otherNext;
        prev = otherPrev;
        Repoint(&other);
        other.Repoint(this);
    }

private:
    // After a swap: a head left pointing at the other head was empty there; its ends now point back here.
    void Repoint(LinkedListElement* otherHead)
    {
        if (next == otherHead)
            next = this;
        if (prev == otherHead)
            prev = this;
        next->prev = this;
        prev->next = this;
    }
};
