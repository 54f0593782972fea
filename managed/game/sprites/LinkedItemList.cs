using System.Collections.Generic;

// An item of an intrusive doubly linked list: the links live in the item.
public interface ILinkedItem<T>
{
    T prev { get; set; }
    T next { get; set; }
}

// A doubly linked list over its items' own links, with pooled cursors that follow removals. Items may be
// removed while the list is walked, by the built-in Rewind/MoveNext or by a cursor.
public class LinkedItemList<T> where T : class, ILinkedItem<T>
{
    List<LinkedItemCursor<T>> activeCursors = new List<LinkedItemCursor<T>>();
    List<LinkedItemCursor<T>> freeCursors = new List<LinkedItemCursor<T>>();
    T first;
    T current;
    T nextOfCurrent;
    int count;

    public int Count
    {
        get { return count; }
    }

    public bool IsEmpty
    {
        get { return first == null; }
    }

    public T First
    {
        get { return first; }
    }

    public T Current
    {
        get { return current; }
        set { current = value; }
    }

    public void Add(T item)
    {
        if (first != null)
        {
            item.next = first;
            first.prev = item;
        }
        first = item;
        ++count;
    }

    // Whether the item is linked here: the head, or its predecessor points back at it. An item that was
    // never added or was removed already has neither.
    bool IsListed(T item)
    {
        return ReferenceEquals(first, item) || (item.prev != null && ReferenceEquals(item.prev.next, item));
    }

    public void Remove(T item)
    {
        if (first == null || item == null)
            return;
        if (!IsListed(item))
            return;
        if (first.Equals(item))
        {
            first = item.next;
            // The new head has no predecessor any more.
            if (first != null)
                first.prev = null;
            for (int i = 0; i < activeCursors.Count; ++i)
            {
                LinkedItemCursor<T> cursor = activeCursors[i];
                if (cursor.Current != null && cursor.Current.Equals(item))
                    cursor.Current = item.next;
            }
        }
        else
        {
            for (int i = 0; i < activeCursors.Count; ++i)
            {
                LinkedItemCursor<T> cursor = activeCursors[i];
                if (cursor.Current != null && cursor.Current.Equals(item))
                    cursor.Current = item.prev;
            }
            if (item.next != null)
            {
                if (item.prev != null)
                    item.prev.next = item.next;
                item.next.prev = item.prev;
            }
            else if (item.prev != null)
            {
                item.prev.next = null;
            }
        }
        item.next = null;
        item.prev = null;
        --count;
    }

    public void Clear()
    {
        count = 0;
        T walk = first;
        first = null;
        while (walk != null)
        {
            T following = walk.next;
            walk.prev = null;
            walk.next = null;
            walk = following;
        }
    }

    public bool Rewind()
    {
        current = first;
        if (current == null)
        {
            nextOfCurrent = null;
            return false;
        }
        nextOfCurrent = current.next;
        return true;
    }

    public bool MoveNext()
    {
        current = nextOfCurrent;
        if (current != null)
            nextOfCurrent = current.next;
        return current != null;
    }

    public LinkedItemCursor<T> Begin()
    {
        LinkedItemCursor<T> cursor;
        if (freeCursors.Count > 0)
        {
            cursor = freeCursors[freeCursors.Count - 1];
            freeCursors.RemoveAt(freeCursors.Count - 1);
        }
        else
        {
            cursor = new LinkedItemCursor<T>();
        }
        activeCursors.Add(cursor);
        cursor.Begin(this);
        return cursor;
    }

    public void End(LinkedItemCursor<T> cursor)
    {
        if (activeCursors.Remove(cursor))
            freeCursors.Add(cursor);
    }
}

// A position in a LinkedItemList; the list moves it when its item is removed.
public class LinkedItemCursor<T> where T : class, ILinkedItem<T>
{
    T current;
    LinkedItemList<T> list;

    // True when the list is empty.
    public bool Begin(LinkedItemList<T> list)
    {
        this.list = list;
        current = list.First;
        return current == null;
    }

    // Moves on; at the end the cursor goes back to its list's pool.
    public bool Next()
    {
        if (current != null)
            current = current.next;
        if (current != null)
            return true;
        End();
        return false;
    }

    public bool NextNoRelease()
    {
        if (current != null)
            current = current.next;
        return current != null;
    }

    public void End()
    {
        if (list != null)
            list.End(this);
    }

    public bool Done
    {
        get { return current == null; }
    }

    public T Current
    {
        get { return current; }
        set { current = value; }
    }
}

// A value carried in a list node of its own.
public class LinkedItem<T> : ILinkedItem<LinkedItem<T>>
{
    public T value;
    LinkedItem<T> previousItem;
    LinkedItem<T> nextItem;

    public LinkedItem(T value)
    {
        this.value = value;
    }

    public LinkedItem<T> prev
    {
        get { return previousItem; }
        set { previousItem = value; }
    }

    public LinkedItem<T> next
    {
        get { return nextItem; }
        set { nextItem = value; }
    }
}
