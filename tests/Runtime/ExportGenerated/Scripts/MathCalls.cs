using HalvoEngine;

namespace HalvoBindingTests
{
    // Scripts' uses of the math value types whose members reach the engine.
    public static class MathCalls
    {
        public static Quaternion Inverse(Quaternion q) { return Quaternion.Inverse(q); }
        public static Quaternion AngleAxis(float degrees, Vector3 axis) { return Quaternion.AngleAxis(degrees, axis); }
        public static Quaternion LookRotation(Vector3 forward, Vector3 up) { return Quaternion.LookRotation(forward, up); }
        public static Quaternion FromToRotation(Vector3 from, Vector3 to) { return Quaternion.FromToRotation(from, to); }
        public static Quaternion Euler(Vector3 degrees) { return Quaternion.Euler(degrees); }
        public static Vector3 EulerAngles(Quaternion q) { return q.eulerAngles; }
        public static Vector3 Rotate(Quaternion q, Vector3 p) { return q * p; }
        public static bool Contains(Bounds b, Vector3 p) { return b.Contains(p); }
        public static Matrix4x4 InverseMatrix(Matrix4x4 m) { return Matrix4x4.Inverse(m); }
        public static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s) { return Matrix4x4.TRS(t, r, s); }
        public static Vector3 MultiplyPoint(Matrix4x4 m, Vector3 p) { return m.MultiplyPoint(p); }

        public static void DrawGizmos()
        {
            Gizmos.color = new Color(1, 0, 0, 1);
            Gizmos.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 1, 1));
            Gizmos.DrawWireCube(new Vector3(0, 0, 0), new Vector3(1, 1, 1));
        }
    }
}
