using HalvoEngine;

// Paths for scripts: control points, points along the smoothed path, its length, placing objects on it,
// and tracing lines and paths with gizmo lines. A path needs two points; with fewer these log an error
// and answer zero.
public partial class PropertyTween
{
    const int StepsPerPoint = 20;

    static bool LongEnough(Vector3[] path)
    {
        if (path != null && path.Length >= 2)
            return true;
        Debug.LogError(TweenTexts.PathTooShortError);
        return false;
    }

    // The world positions of the transforms, or null (logged) when one is missing.
    static Vector3[] PositionsOf(Transform[] path)
    {
        if (path == null)
            return null;
        Vector3[] points = new Vector3[path.Length];
        for (int i = 0; i < path.Length; ++i)
        {
            if (path[i] == null)
            {
                Debug.LogError(TweenTexts.PathNullPointError);
                return null;
            }
            points[i] = path[i].position;
        }
        return points;
    }

    public static Vector3[] BuildControlPoints(Vector3[] path)
    {
        if (!LongEnough(path))
            return new Vector3[0];
        int m = path.Length;
        Vector3[] q = new Vector3[m + 2];
        for (int i = 0; i < m; ++i)
            q[i + 1] = path[i];
        q[0] = q[1] + (q[1] - q[2]);
        q[m + 1] = q[m] + (q[m] - q[m - 1]);
        // A closed path joins itself smoothly.
        if (q[1] == q[m])
        {
            q[0] = q[m - 1];
            q[m + 1] = q[2];
        }
        return q;
    }

    public static Vector3 SplinePoint(Vector3[] controlPoints, float t)
    {
        if (controlPoints == null || controlPoints.Length < 4)
        {
            Debug.LogError(TweenTexts.PathTooShortError);
            return Vector3.zero;
        }
        return TweenPath.Evaluate(controlPoints, t);
    }

    static float MeasureControlPoints(Vector3[] q, int pointCount)
    {
        Vector3 previous = TweenPath.Evaluate(q, 0F);
        double total = 0.0;
        int steps = pointCount * StepsPerPoint;
        for (int k = 1; k <= steps; ++k)
        {
            Vector3 p = TweenPath.Evaluate(q, (float)((double)k / steps));
            total = (float)(total + Vector3.Distance(previous, p));
            previous = p;
        }
        return (float)total;
    }

    public static float MeasurePath(Vector3[] path)
    {
        if (!LongEnough(path))
            return 0F;
        return MeasureControlPoints(BuildControlPoints(path), path.Length);
    }

    public static float MeasurePath(Transform[] path)
    {
        Vector3[] points = PositionsOf(path);
        return points == null ? 0F : MeasurePath(points);
    }

    public static Vector3 PathPointAt(Vector3[] path, float percent)
    {
        if (!LongEnough(path))
            return Vector3.zero;
        return TweenPath.Evaluate(BuildControlPoints(path), percent);
    }

    public static Vector3 PathPointAt(Transform[] path, float percent)
    {
        Vector3[] points = PositionsOf(path);
        return points == null ? Vector3.zero : PathPointAt(points, percent);
    }

    public static void PlaceOnPath(GameObject target, Vector3[] path, float percent)
    {
        if (target == null)
            return;
        PlaceOnPath(target.transform, path, percent);
    }

    public static void PlaceOnPath(Transform target, Vector3[] path, float percent)
    {
        if (target == null || !LongEnough(path))
            return;
        target.position = TweenPath.Evaluate(BuildControlPoints(path), percent);
    }

    public static void PlaceOnPath(GameObject target, Transform[] path, float percent)
    {
        if (target == null)
            return;
        PlaceOnPath(target.transform, path, percent);
    }

    public static void PlaceOnPath(Transform target, Transform[] path, float percent)
    {
        Vector3[] points = PositionsOf(path);
        if (points != null)
            PlaceOnPath(target, points, percent);
    }

    public static void TraceSegments(Vector3[] line, Color color, string mode)
    {
        if (line == null || line.Length < 2)
            return;
        bool gizmo = string.Equals(mode, "gizmo", System.StringComparison.Ordinal);
        bool editor = string.Equals(mode, "editor", System.StringComparison.Ordinal);
        if (!gizmo && !editor)
            return;
        Gizmos.color = color;
        for (int i = 0; i < line.Length - 1; ++i)
        {
            if (gizmo)
                Gizmos.DrawLine(line[i], line[i + 1]);
            else
                Debug.LogError(TweenTexts.TraceLineEditorError);
        }
    }

    public static void TraceCurve(Vector3[] path, Color color, string mode)
    {
        if (path == null || path.Length == 0)
            return;
        bool gizmo = string.Equals(mode, "gizmo", System.StringComparison.Ordinal);
        bool editor = string.Equals(mode, "editor", System.StringComparison.Ordinal);
        if (!gizmo && !editor)
            return;
        if (!LongEnough(path))
            return;
        Vector3[] q = BuildControlPoints(path);
        Vector3 previous = TweenPath.Evaluate(q, 0F);
        Gizmos.color = color;
        int steps = path.Length * StepsPerPoint;
        for (int k = 1; k <= steps; ++k)
        {
            Vector3 p = TweenPath.Evaluate(q, (float)((double)k / steps));
            if (gizmo)
                Gizmos.DrawLine(p, previous);
            else
                Debug.LogError(TweenTexts.TracePathEditorError);
            previous = p;
        }
    }

    static void TraceSegments(Transform[] line, Color color, string mode)
    {
        if (line == null || line.Length == 0)
            return;
        Vector3[] points = PositionsOf(line);
        if (points != null)
            TraceSegments(points, color, mode);
    }

    static void TraceCurve(Transform[] path, Color color, string mode)
    {
        if (path == null || path.Length == 0)
            return;
        Vector3[] points = PositionsOf(path);
        if (points != null)
            TraceCurve(points, color, mode);
    }

    public static void TraceLine(Vector3[] line) { TraceSegments(line, TweenDefaults.gizmoColor, "gizmo"); }
    public static void TraceLine(Vector3[] line, Color color) { TraceSegments(line, color, "gizmo"); }
    public static void TraceLine(Transform[] line) { TraceSegments(line, TweenDefaults.gizmoColor, "gizmo"); }
    public static void TraceLine(Transform[] line, Color color) { TraceSegments(line, color, "gizmo"); }

    public static void TraceLineGizmo(Vector3[] line) { TraceSegments(line, TweenDefaults.gizmoColor, "gizmo"); }
    public static void TraceLineGizmo(Vector3[] line, Color color) { TraceSegments(line, color, "gizmo"); }
    public static void TraceLineGizmo(Transform[] line) { TraceSegments(line, TweenDefaults.gizmoColor, "gizmo"); }
    public static void TraceLineGizmo(Transform[] line, Color color) { TraceSegments(line, color, "gizmo"); }

    public static void TraceLineEditor(Vector3[] line) { TraceSegments(line, TweenDefaults.gizmoColor, "editor"); }
    public static void TraceLineEditor(Vector3[] line, Color color) { TraceSegments(line, color, "editor"); }
    public static void TraceLineEditor(Transform[] line) { TraceSegments(line, TweenDefaults.gizmoColor, "editor"); }
    public static void TraceLineEditor(Transform[] line, Color color) { TraceSegments(line, color, "editor"); }

    public static void TracePath(Vector3[] path) { TraceCurve(path, TweenDefaults.gizmoColor, "gizmo"); }
    public static void TracePath(Vector3[] path, Color color) { TraceCurve(path, color, "gizmo"); }
    public static void TracePath(Transform[] path) { TraceCurve(path, TweenDefaults.gizmoColor, "gizmo"); }
    public static void TracePath(Transform[] path, Color color) { TraceCurve(path, color, "gizmo"); }

    public static void TracePathGizmo(Vector3[] path) { TraceCurve(path, TweenDefaults.gizmoColor, "gizmo"); }
    public static void TracePathGizmo(Vector3[] path, Color color) { TraceCurve(path, color, "gizmo"); }
    public static void TracePathGizmo(Transform[] path) { TraceCurve(path, TweenDefaults.gizmoColor, "gizmo"); }
    public static void TracePathGizmo(Transform[] path, Color color) { TraceCurve(path, color, "gizmo"); }

    public static void TracePathEditor(Vector3[] path) { TraceCurve(path, TweenDefaults.gizmoColor, "editor"); }
    public static void TracePathEditor(Vector3[] path, Color color) { TraceCurve(path, color, "editor"); }
    public static void TracePathEditor(Transform[] path) { TraceCurve(path, TweenDefaults.gizmoColor, "editor"); }
    public static void TracePathEditor(Transform[] path, Color color) { TraceCurve(path, color, "editor"); }
}
