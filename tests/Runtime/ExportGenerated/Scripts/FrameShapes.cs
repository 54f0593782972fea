using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using HalvoEngine;

namespace HalvoBindingTests
{
    // Two vectors, as a ray is laid out.
    [StructLayout(LayoutKind.Sequential)]
    public struct RayShape
    {
        public Vector3 origin;
        public Vector3 direction;
    }

    // Natives the test registers on this class (never on the engine assembly), in the forms the engine's
    // internal calls take: value types by reference in, by value out, booleans as they cross.
    public static class FrameShapes
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ScaleVector(ref Vector3 v, float factor);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_MakeQuaternion(float x, float y, float z, float w);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_PointOnRay(ref RayShape ray, float distance);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_MakeMatrix(float first);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_Fixed(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Not(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int CountTrue(bool a, int between, bool b);

        public static Vector3 ScaleVector(Vector3 v, float factor)
        {
            return INTERNAL_CALL_ScaleVector(ref v, factor);
        }

        public static Quaternion MakeQuaternion(float x, float y, float z, float w)
        {
            return INTERNAL_CALL_MakeQuaternion(x, y, z, w);
        }

        public static Vector3 PointOnRay(Vector3 origin, Vector3 direction, float distance)
        {
            RayShape ray;
            ray.origin = origin;
            ray.direction = direction;
            return INTERNAL_CALL_PointOnRay(ref ray, distance);
        }

        public static Matrix4x4 MakeMatrix(float first)
        {
            return INTERNAL_CALL_MakeMatrix(first);
        }

        public static Vector3 Fixed()
        {
            Vector3 value = new Vector3();
            INTERNAL_get_Fixed(out value);
            return value;
        }

        // Whether the native's answers arrive as managed booleans should.
        public static int NotTable()
        {
            int bits = 0;
            if (Not(false))
                bits |= 1;
            if (!Not(true))
                bits |= 2;
            if (Not(false) == Not(Not(true)))
                bits |= 4;
            return bits;
        }

        public static int CountBoth(bool a, bool b)
        {
            return CountTrue(a, 12345, b);
        }
    }
}
