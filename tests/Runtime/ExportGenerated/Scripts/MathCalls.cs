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

        static bool Raises(System.Action action)
        {
            try
            {
                action();
                return false;
            }
            catch (System.IndexOutOfRangeException)
            {
                return true;
            }
        }

        // The managed-only rules of the value types, each case true when it holds, in a fixed order.
        public static bool[] ValueTypeRules()
        {
            Vector3 infinite = new Vector3(float.PositiveInfinity, 0, 0);
            Matrix4x4 m = Matrix4x4.identity;
            m.m01 = 7;
            Vector3 turned = Quaternion.Euler(0, 90, 0) * new Vector3(0, 0, 1);
            return new bool[] {
                Vector3.Normalize(new Vector3(5e-06F, 0, 0)).Equals(Vector3.zero),
                Vector3.Normalize(new Vector3(2e-05F, 0, 0)).Equals(new Vector3(1, 0, 0)),
                new Vector3(1, 2, 3) == new Vector3(1.000005F, 2, 3),
                !(new Vector3(1, 2, 3) == new Vector3(1.00002F, 2, 3)),
                !(infinite == infinite) && !(infinite != infinite) && infinite.Equals(infinite),
                Raises(() => { float unused = new Vector3(1, 2, 3)[3]; }),
                Raises(() => { float unused = new Vector3(1, 2, 3)[-1]; }),
                m[4, 0] == 7,
                Raises(() => { float unused = m[0, 4]; }),
                Vector3.Lerp(new Vector3(0, 0, 0), new Vector3(2, 4, 6), 2) == new Vector3(2, 4, 6),
                new Vector2(0, 0).Equals(new Vector2(-0.0F, 0)),
                (Vector3)(Vector2)new Vector3(1, 2, 3) == new Vector3(1, 2, 0),
                (turned - new Vector3(1, 0, 0)).magnitude < 1e-5F,
                Quaternion.Angle(Quaternion.Euler(10, 20, 30), Quaternion.Euler(10, 20, 30)) < 0.01F,
                new Bounds(Vector3.zero, new Vector3(2, 2, 2)).Contains(new Vector3(1, 1, 1)),
                new Ray(Vector3.zero, new Vector3(0, 0, 5)).GetPoint(2) == new Vector3(0, 0, 2),
            };
        }

        public static void DrawGizmos()
        {
            Gizmos.color = new Color(1, 0, 0, 1);
            Gizmos.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 1, 1));
            Gizmos.DrawWireCube(new Vector3(0, 0, 0), new Vector3(1, 1, 1));
        }
    }
}
