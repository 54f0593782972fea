using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoBench
{
    // Script loops over Transform.position, and the same loops over internal calls of the same shape
    // (the transform, then the vector by reference) whose natives do nothing.
    public static class TransformLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_EmptyGet(Transform self, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_EmptySet(Transform self, ref Vector3 value);

        static Vector3 EmptyPosition(Transform t)
        {
            Vector3 value;
            INTERNAL_CALL_EmptyGet(t, out value);
            return value;
        }

        static void SetEmptyPosition(Transform t, Vector3 value)
        {
            INTERNAL_CALL_EmptySet(t, ref value);
        }

        public static float GetPositions(Transform t, int count)
        {
            float sum = 0F;
            for (int i = 0; i < count; ++i)
                sum += t.position.x;
            return sum;
        }

        public static float GetEmpty(Transform t, int count)
        {
            float sum = 0F;
            for (int i = 0; i < count; ++i)
                sum += EmptyPosition(t).x;
            return sum;
        }

        public static void SetPositions(Transform t, int count)
        {
            Vector3 value = new Vector3(1F, 2F, 3F);
            for (int i = 0; i < count; ++i)
            {
                value.x = i;
                t.position = value;
            }
        }

        public static void SetEmpty(Transform t, int count)
        {
            Vector3 value = new Vector3(1F, 2F, 3F);
            for (int i = 0; i < count; ++i)
            {
                value.x = i;
                SetEmptyPosition(t, value);
            }
        }
    }
}
