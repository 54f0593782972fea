using HalvoEngine;

// A uniform Catmull-Rom spline over control points: the path with one added point before its first and
// one after its last. The whole path maps onto 0 .. 1 in equal parts per segment.
public class TweenPath
{
    public Vector3[] points;

    public TweenPath(params Vector3[] points)
    {
        this.points = new Vector3[points.Length];
        for (int i = 0; i < points.Length; ++i)
            this.points[i] = points[i];
    }

    public Vector3 PointAt(float t)
    {
        return Evaluate(points, t);
    }

    // Needs four control points or more. A fraction below 0 takes the first section and one above 1 the
    // last, each extrapolating along its cubic.
    internal static Vector3 Evaluate(Vector3[] q, float t)
    {
        int sections = q.Length - 3;
        float scaled = (float)((double)t * sections);
        int i = Mathf.Min(Mathf.FloorToInt(scaled), sections - 1);
        if (i < 0)
            i = 0;
        float u = (float)((double)scaled - i);
        Vector3 a = q[i];
        Vector3 b = q[i + 1];
        Vector3 c = q[i + 2];
        Vector3 d = q[i + 3];
        float u2 = (float)((double)u * u);
        float u3 = (float)((double)u2 * u);
        return 0.5F * ((-a + 3F * b - 3F * c + d) * u3 + (2F * a - 5F * b + 4F * c - d) * u2 + (-a + c) * u + 2F * b);
    }
}
