using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Tweens
{
    // The smoothed paths: points along them, their length, placing objects, tracing, and short paths.
    public static class TweenPaths
    {
        static readonly Vector3 A = new Vector3(1F, 2F, 3F);
        static readonly Vector3 B = new Vector3(5F, -2F, 7F);
        static readonly Vector3 C = new Vector3(9F, 4F, -1F);

        static bool Near(Vector3 expected, Vector3 actual, float tolerance, string label)
        {
            return Check.That((expected - actual).sqrMagnitude <= tolerance * tolerance,
                              label + ": expected " + Show(expected) + ", got " + Show(actual));
        }

        internal static string Show(Vector3 v)
        {
            return "(" + Check.Show(v.x) + ", " + Check.Show(v.y) + ", " + Check.Show(v.z) + ")";
        }

        [Case]
        static void PointsAlongThePath()
        {
            Vector3[] line = { A, B };
            Near(A + (B - A) / 4F, PropertyTween.PathPointAt(line, 0.25F), 1e-5F, "a quarter along two points");
            Check.Equal(A, PropertyTween.PathPointAt(line, 0F), "the first point at 0, exactly");
            Near(B, PropertyTween.PathPointAt(line, 1F), 1e-5F, "the last point at 1");
            Vector3[] three = { A, B, C };
            Near(B, PropertyTween.PathPointAt(three, 0.5F), 1e-5F, "the middle point of three at 0.5");
            Near(C, PropertyTween.PathPointAt(three, 1F), 1e-5F, "the last of three at 1");
            Check.Near(Vector3.Distance(A, B), PropertyTween.MeasurePath(line), 1e-4, "two points measure their distance");

            // Beyond either end the end sections extrapolate: a straight line goes on straight.
            Near(A - (B - A) / 2F, PropertyTween.PathPointAt(line, -0.5F), 1e-4F, "below 0 along the first section");
            Near(B + (B - A) / 2F, PropertyTween.PathPointAt(line, 1.5F), 1e-4F, "above 1 along the last section");

            var path = new TweenPath(PropertyTween.BuildControlPoints(three));
            Near(B, path.PointAt(0.5F), 1e-5F, "a tween path over the control points");
            Near(PropertyTween.SplinePoint(path.points, 0.3F), path.PointAt(0.3F), 0F, "SplinePoint is the same curve");
        }

        [Case]
        static void ControlPointsMirrorTheEndsOrCloseTheLoop()
        {
            Vector3[] q = PropertyTween.BuildControlPoints(new[] { A, B, C });
            Check.Equal(5, q.Length, "two added points");
            Check.Equal(A + (A - B), q[0], "the start mirrored");
            Check.Equal(C + (C - B), q[4], "the end mirrored");
            Vector3[] loop = PropertyTween.BuildControlPoints(new[] { A, B, C, A });
            Check.Equal(C, loop[0], "a closed path's start control is its last but one point");
            Check.Equal(B, loop[5], "a closed path's end control is its second point");

            Vector3[] given = { A, B };
            var path = new TweenPath(given);
            given[0] = C;
            Check.Equal(A, path.points[0], "a tween path keeps its own copy");
        }

        [Case]
        static void ObjectsAndTransformsOnThePath()
        {
            var first = new GameObject("path start");
            var second = new GameObject("path end");
            var mover = new GameObject("mover");
            first.transform.position = A;
            second.transform.position = B;
            Transform[] points = { first.transform, second.transform };
            PropertyTween.PlaceOnPath(mover, points, 0.5F);
            Near((A + B) / 2F, mover.transform.position, 1e-5F, "placed half way along transforms");
            PropertyTween.PlaceOnPath(mover.transform, new[] { A, B }, 0.25F);
            Near(A + (B - A) / 4F, mover.transform.position, 1e-5F, "placed a quarter along points");
            Near(B, PropertyTween.PathPointAt(points, 1F), 1e-5F, "a point along transforms");
            Check.Near(Vector3.Distance(A, B), PropertyTween.MeasurePath(points), 1e-4, "transforms measured");
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
            Object.DestroyImmediate(mover);
        }

        // Fewer than two points (or a destroyed transform) is an error and a zero answer, never an exception.
        [Case]
        static void ShortPathsAreErrors()
        {
            Host.StartCapture();
            Check.Equal(Vector3.zero, PropertyTween.PathPointAt(new[] { A }, 0.5F), "one point");
            Check.Equal(Vector3.zero, PropertyTween.PathPointAt(new Vector3[0], 0.5F), "no point");
            Check.Equal(0F, PropertyTween.MeasurePath((Vector3[])null), "no path");
            Check.Equal(Vector3.zero, PropertyTween.SplinePoint(new[] { A, B, C }, 0.5F), "three control points");
            Check.Equal(0, PropertyTween.BuildControlPoints(new[] { A }).Length, "no control points for one point");
            var gone = new GameObject("gone");
            Transform[] points = { gone.transform, gone.transform };
            Object.DestroyImmediate(gone);
            Check.Equal(Vector3.zero, PropertyTween.PathPointAt(points, 0.5F), "a destroyed transform");
            var mover = new GameObject("mover");
            mover.transform.position = C;
            PropertyTween.PlaceOnPath(mover, new[] { A }, 0.5F);
            Check.Equal(C, mover.transform.position, "a one-point path moves nothing");
            Object.DestroyImmediate(mover);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.Equal(6, TweenTables.Occurrences(log, TweenTexts.PathTooShortError), "each short path logged: " + log);
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.PathNullPointError), "the destroyed transform logged");
        }

        [Case]
        static void TracingLogsInEditorModeOnly()
        {
            Vector3[] three = { A, B, C };
            var rows = new[]
            {
                new { name = "TraceLineEditor", trace = (System.Action)(() => PropertyTween.TraceLineEditor(three)), text = TweenTexts.TraceLineEditorError, count = 2 },
                new { name = "TracePathEditor", trace = (System.Action)(() => PropertyTween.TracePathEditor(three, Color.red)), text = TweenTexts.TracePathEditorError, count = 60 },
                new { name = "TraceLine", trace = (System.Action)(() => PropertyTween.TraceLine(three)), text = "PropertyTween", count = 0 },
                new { name = "TracePathGizmo", trace = (System.Action)(() => PropertyTween.TracePathGizmo(three)), text = "PropertyTween", count = 0 },
                new { name = "TraceLine empty", trace = (System.Action)(() => PropertyTween.TraceLine(new Vector3[0])), text = "PropertyTween", count = 0 },
                new { name = "TracePathEditor empty", trace = (System.Action)(() => PropertyTween.TracePathEditor(new Transform[0])), text = "PropertyTween", count = 0 },
                new { name = "other mode", trace = (System.Action)(() => PropertyTween.TraceCurve(three, Color.red, "Editor")), text = "PropertyTween", count = 0 },
            };
            foreach (var row in rows)
            {
                Host.StartCapture();
                Check.NoThrow(row.trace, row.name);
                string log = Host.TakeLog();
                Host.StopCapture();
                Check.Equal(row.count, TweenTables.Occurrences(log, row.text), row.name + "'s log lines: " + log);
            }
        }
    }
}
