using System;
using HalvoEngine;

// An ordered outline of points, closed by default.
[Serializable]
public class OutlinePath2D
{
    public Vector2[] points;
    public bool closed = true;

    public bool IsValid
    {
        get { return Count >= (closed ? 3 : 2); }
    }

    int Count
    {
        get { return points != null ? points.Length : 0; }
    }

    public void CopyFrom(OutlinePath2D other)
    {
        closed = other.closed;
        points = other.points != null ? (Vector2[])other.points.Clone() : null;
    }

    public bool Equals(OutlinePath2D other)
    {
        if (other == null || closed != other.closed || Count != other.Count)
            return false;
        for (int i = 0; i < Count; ++i)
        {
            if (points[i] != other.points[i])
                return false;
        }
        return true;
    }
}
