using System;

namespace HalvoEngine
{
    // A handle to an engine record that is not an engine object. The engine sets recordPointer when it
    // makes the handle and zeroes it when it destroys the record; a zero pointer equals null.
    public class TrackedHandle
    {
        internal IntPtr recordPointer;

        static bool IsNull(TrackedHandle handle)
        {
            return (object)handle == null || handle.recordPointer == IntPtr.Zero;
        }

        static bool AreEqual(TrackedHandle lhs, TrackedHandle rhs)
        {
            bool lhsNull = IsNull(lhs);
            bool rhsNull = IsNull(rhs);
            if (lhsNull || rhsNull)
                return lhsNull == rhsNull;
            return lhs.recordPointer == rhs.recordPointer;
        }

        public static bool operator ==(TrackedHandle lhs, TrackedHandle rhs)
        {
            return AreEqual(lhs, rhs);
        }

        public static bool operator !=(TrackedHandle lhs, TrackedHandle rhs)
        {
            return !AreEqual(lhs, rhs);
        }

        public static implicit operator bool(TrackedHandle handle)
        {
            return !AreEqual(handle, null);
        }

        public override bool Equals(object other)
        {
            return AreEqual(this, other as TrackedHandle);
        }

        // Both halves of a 64-bit pointer, so records 2^32 apart do not collide.
        public override int GetHashCode()
        {
            long pointer = recordPointer.ToInt64();
            return (int)pointer ^ (int)(pointer >> 32);
        }
    }
}
