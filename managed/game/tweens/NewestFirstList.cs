using System;
using System.Collections;

// The list of tweens, newest first to whoever reads it, kept oldest first underneath: a tween starting
// goes on at the end of the store instead of moving every live table along, and the search a starting
// or leaving tween makes from the newest end stops at once. Every member reads and writes in the newest-
// first order, so it behaves as a plain list in that order.
internal sealed class NewestFirstList : ArrayList
{
    // Changes the enumerators watch for; the store's own count is out of reach of a derived list.
    int changes;

    int Store(int index)
    {
        return Count - 1 - index;
    }

    // Searches over the store by hand: the list's own search overloads may call each other through the
    // overrides, which read in the other order.
    int FindNewest(object value, int store, int count)
    {
        for (int j = store; j > store - count; --j)
            if (Same(base[j], value))
                return Store(j);
        return -1;
    }

    int FindOldest(object value, int store, int count)
    {
        for (int j = store; j < store + count; ++j)
            if (Same(base[j], value))
                return Store(j);
        return -1;
    }

    static bool Same(object item, object value)
    {
        return item == null ? value == null : item.Equals(value);
    }

    static void CheckIndex(int index, int count, string name)
    {
        if (index < 0 || index >= count)
            throw new ArgumentOutOfRangeException(name, "Index was out of range.");
    }

    void CheckRange(int index, int count)
    {
        if (index < 0)
            throw new ArgumentOutOfRangeException("index", "Non-negative number required.");
        if (count < 0)
            throw new ArgumentOutOfRangeException("count", "Non-negative number required.");
        if (Count - index < count)
            throw new ArgumentException("Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
    }

    static object[] Reversed(ICollection items)
    {
        if (items == null)
            throw new ArgumentNullException("c");
        object[] copy = new object[items.Count];
        items.CopyTo(copy, 0);
        Array.Reverse(copy);
        return copy;
    }

    public override object this[int index]
    {
        get
        {
            CheckIndex(index, Count, "index");
            return base[Store(index)];
        }
        set
        {
            CheckIndex(index, Count, "index");
            base[Store(index)] = value;
            ++changes;
        }
    }

    public override int Add(object value)
    {
        base.Insert(0, value);
        ++changes;
        return Count - 1;
    }

    public override void AddRange(ICollection c)
    {
        InsertRange(Count, c);
    }

    public override void Insert(int index, object value)
    {
        if (index < 0 || index > Count)
            throw new ArgumentOutOfRangeException("index", "Index must be within the bounds of the List.");
        base.Insert(Count - index, value);
        ++changes;
    }

    public override void InsertRange(int index, ICollection c)
    {
        object[] items = Reversed(c);
        if (index < 0 || index > Count)
            throw new ArgumentOutOfRangeException("index", "Index must be within the bounds of the List.");
        base.InsertRange(Count - index, items);
        ++changes;
    }

    public override void Clear()
    {
        base.Clear();
        ++changes;
    }

    public override object Clone()
    {
        return new ArrayList(ToArray());
    }

    public override void CopyTo(Array array)
    {
        CopyTo(0, array, 0, Count);
    }

    public override void CopyTo(Array array, int arrayIndex)
    {
        CopyTo(0, array, arrayIndex, Count);
    }

    public override void CopyTo(int index, Array array, int arrayIndex, int count)
    {
        if (array != null && array.Rank != 1)
            throw new ArgumentException("Only single dimensional arrays are supported for the requested action.");
        CheckRange(index, count);
        base.CopyTo(Count - index - count, array, arrayIndex, count);
        Array.Reverse(array, arrayIndex, count);
    }

    public override int IndexOf(object value)
    {
        return FindNewest(value, Count - 1, Count);
    }

    public override int IndexOf(object value, int startIndex)
    {
        if (startIndex < 0 || startIndex > Count)
            throw new ArgumentOutOfRangeException("startIndex", "Index was out of range.");
        return IndexOf(value, startIndex, Count - startIndex);
    }

    public override int IndexOf(object value, int startIndex, int count)
    {
        if (startIndex < 0 || startIndex > Count)
            throw new ArgumentOutOfRangeException("startIndex", "Index was out of range.");
        if (count < 0 || startIndex > Count - count)
            throw new ArgumentOutOfRangeException("count", "Count must be positive and count must refer to a location within the string/array/collection.");
        if (count == 0)
            return -1;
        return FindNewest(value, Store(startIndex), count);
    }

    public override int LastIndexOf(object value)
    {
        return FindOldest(value, 0, Count);
    }

    public override int LastIndexOf(object value, int startIndex)
    {
        if (startIndex >= Count)
            throw new ArgumentOutOfRangeException("startIndex", "Index was out of range.");
        return LastIndexOf(value, startIndex, startIndex + 1);
    }

    public override int LastIndexOf(object value, int startIndex, int count)
    {
        if (Count == 0)
            return -1;
        if (startIndex < 0 || count < 0)
            throw new ArgumentOutOfRangeException(startIndex < 0 ? "startIndex" : "count", "Non-negative number required.");
        if (startIndex >= Count || count > startIndex + 1)
            throw new ArgumentOutOfRangeException(startIndex >= Count ? "startIndex" : "count", "Index was out of range.");
        if (count == 0)
            return -1;
        return FindOldest(value, Store(startIndex), count);
    }

    public override void Remove(object value)
    {
        int found = IndexOf(value);
        if (found >= 0)
        {
            base.RemoveAt(Store(found));
            ++changes;
        }
    }

    public override void RemoveAt(int index)
    {
        CheckIndex(index, Count, "index");
        base.RemoveAt(Store(index));
        ++changes;
    }

    public override void RemoveRange(int index, int count)
    {
        CheckRange(index, count);
        base.RemoveRange(Count - index - count, count);
        ++changes;
    }

    public override void Reverse()
    {
        base.Reverse();
        ++changes;
    }

    public override void Reverse(int index, int count)
    {
        CheckRange(index, count);
        base.Reverse(Count - index - count, count);
        ++changes;
    }

    public override void SetRange(int index, ICollection c)
    {
        object[] items = Reversed(c);
        if (index < 0 || index > Count - items.Length)
            throw new ArgumentOutOfRangeException("index", "Index was out of range.");
        base.SetRange(Count - index - items.Length, items);
        ++changes;
    }

    public override ArrayList GetRange(int index, int count)
    {
        CheckRange(index, count);
        return ArrayList.Adapter(new Slice(this, index, count));
    }

    public override int BinarySearch(object value)
    {
        return BinarySearch(0, Count, value, null);
    }

    public override int BinarySearch(object value, IComparer comparer)
    {
        return BinarySearch(0, Count, value, comparer);
    }

    public override int BinarySearch(int index, int count, object value, IComparer comparer)
    {
        CheckRange(index, count);
        object[] items = ToArray();
        return Array.BinarySearch(items, index, count, value, comparer);
    }

    public override void Sort()
    {
        Sort(0, Count, null);
    }

    public override void Sort(IComparer comparer)
    {
        Sort(0, Count, comparer);
    }

    // Sorted in the order the list is read, so equal items end where a plain list's sort leaves them.
    public override void Sort(int index, int count, IComparer comparer)
    {
        CheckRange(index, count);
        object[] items = new object[count];
        CopyTo(index, items, 0, count);
        Array.Sort(items, 0, count, comparer);
        Array.Reverse(items);
        base.SetRange(Count - index - count, items);
        ++changes;
    }

    public override object[] ToArray()
    {
        object[] items = base.ToArray();
        Array.Reverse(items);
        return items;
    }

    public override Array ToArray(Type type)
    {
        Array items = base.ToArray(type);
        Array.Reverse(items);
        return items;
    }

    public override IEnumerator GetEnumerator()
    {
        return new Walk(this, 0, Count);
    }

    public override IEnumerator GetEnumerator(int index, int count)
    {
        CheckRange(index, count);
        return new Walk(this, index, count);
    }

    sealed class Walk : IEnumerator
    {
        readonly NewestFirstList list;
        readonly int first;
        readonly int end;
        readonly int changes;
        int at;

        public Walk(NewestFirstList list, int index, int count)
        {
            this.list = list;
            first = index;
            end = index + count;
            changes = list.changes;
            at = index - 1;
        }

        void CheckUnchanged()
        {
            if (changes != list.changes)
                throw new InvalidOperationException("Collection was modified; enumeration operation may not execute.");
        }

        public bool MoveNext()
        {
            CheckUnchanged();
            if (at < end)
                ++at;
            return at < end;
        }

        public object Current
        {
            get
            {
                if (at < first)
                    throw new InvalidOperationException("Enumeration has not started. Call MoveNext.");
                if (at >= end)
                    throw new InvalidOperationException("Enumeration already finished.");
                return list[at];
            }
        }

        public void Reset()
        {
            CheckUnchanged();
            at = first - 1;
        }
    }

    // A live window on the list, as a plain list's range is: changes go through to the list, and the window
    // is void once the list changes behind it.
    sealed class Slice : IList
    {
        readonly NewestFirstList list;
        readonly int first;
        int count;
        int changes;

        public Slice(NewestFirstList list, int index, int count)
        {
            this.list = list;
            first = index;
            this.count = count;
            changes = list.changes;
        }

        void CheckUnchanged()
        {
            if (changes != list.changes)
                throw new InvalidOperationException("This range in the underlying list is invalid. A possible cause is that elements were removed.");
        }

        void Changed(int grown)
        {
            count += grown;
            changes = list.changes;
        }

        public object this[int index]
        {
            get
            {
                CheckUnchanged();
                CheckIndex(index, count, "index");
                return list[first + index];
            }
            set
            {
                CheckUnchanged();
                CheckIndex(index, count, "index");
                list[first + index] = value;
                Changed(0);
            }
        }

        public int Count
        {
            get
            {
                CheckUnchanged();
                return count;
            }
        }

        public bool IsReadOnly { get { return false; } }
        public bool IsFixedSize { get { return false; } }
        public bool IsSynchronized { get { return false; } }
        public object SyncRoot { get { return list.SyncRoot; } }

        public int Add(object value)
        {
            CheckUnchanged();
            list.Insert(first + count, value);
            Changed(1);
            return count - 1;
        }

        public void Insert(int index, object value)
        {
            CheckUnchanged();
            if (index < 0 || index > count)
                throw new ArgumentOutOfRangeException("index", "Index must be within the bounds of the List.");
            list.Insert(first + index, value);
            Changed(1);
        }

        public void RemoveAt(int index)
        {
            CheckUnchanged();
            CheckIndex(index, count, "index");
            list.RemoveAt(first + index);
            Changed(-1);
        }

        public void Remove(object value)
        {
            int found = IndexOf(value);
            if (found >= 0)
                RemoveAt(found);
        }

        public void Clear()
        {
            CheckUnchanged();
            if (count == 0)
                return;
            list.RemoveRange(first, count);
            Changed(-count);
        }

        public int IndexOf(object value)
        {
            CheckUnchanged();
            int found = list.IndexOf(value, first, count);
            return found < 0 ? -1 : found - first;
        }

        public bool Contains(object value)
        {
            return IndexOf(value) >= 0;
        }

        public void CopyTo(Array array, int index)
        {
            CheckUnchanged();
            list.CopyTo(first, array, index, count);
        }

        public IEnumerator GetEnumerator()
        {
            CheckUnchanged();
            return list.GetEnumerator(first, count);
        }
    }
}
