using System.Collections.Generic;

// Draws the elements of a fixed collection in random order, each once per cycle, and starts over when
// all have been drawn.
public class RandomBag<T>
{
    List<T> remaining;
    readonly ICollection<T> source;

    public RandomBag(ICollection<T> source)
    {
        this.source = source;
        remaining = new List<T>(source.Count);
        Refill();
    }

    public void Refill()
    {
        remaining.Clear();
        remaining.AddRange(source);
    }

    // The source must not be empty.
    public T Draw()
    {
        // Removing the last element leaves an empty cycle: the next one begins at once.
        if (remaining.Count == 0)
            Refill();
        int index = LocalizedTextLabel.RandomWithin(0, remaining.Count - 1);
        T drawn = remaining[index];
        remaining.RemoveAt(index);
        if (remaining.Count == 0)
            Refill();
        return drawn;
    }

    public void Remove(T element)
    {
        remaining.Remove(element);
    }

    public void Add(T element)
    {
        remaining.Add(element);
    }

    public List<T> CopyOfSource()
    {
        return new List<T>(source);
    }

    public List<T> CopyOfRemaining()
    {
        return new List<T>(remaining);
    }
}
