using System.Collections;

// The argument table a table entry point makes for its tween, reused for a later start once its tween has
// gone (a spawned piece's two tweens would otherwise make two tables a piece). To every reader it is a
// plain table. It keeps the capacity it was made with and is reused only at that capacity and only when it
// never grew past it, so a reused table has the buckets of a fresh one and lists its entries in the same
// order; and it counts the tween components that read it, so that none loses its table while it lives.
internal sealed class TweenTable : Hashtable
{
    internal readonly int madeCapacity;
    internal int readers;
    // Waiting among the gone tables for a start.
    internal bool gone;
    internal bool grown;

    internal TweenTable(int capacity) : base(capacity)
    {
        madeCapacity = capacity;
    }

    public override object this[object key]
    {
        get { return base[key]; }
        set
        {
            base[key] = value;
            NoteCount();
        }
    }

    public override void Add(object key, object value)
    {
        base.Add(key, value);
        NoteCount();
    }

    void NoteCount()
    {
        if (Count > madeCapacity)
            grown = true;
    }
}
