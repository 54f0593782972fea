using System;
using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoBindingTests
{
    // Natives the test registers: each converts its object argument as the engine's natives do and
    // answers the instance id it found (0 for none), or leaves the conversion's exception pending.
    public static class FrameObjects
    {
        // Raising conversion to Transform, as for managed this.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int TransformThis(HalvoEngine.Object self);

        // Null-tolerant conversions.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int AnyObject(HalvoEngine.Object value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GameObjectArgument(HalvoEngine.Object value);

        // The wrapper's id, without a lookup.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int StoredID(HalvoEngine.Object value);

        // The answer, or the exception the native left pending.
        public static object Call(string which, HalvoEngine.Object value)
        {
            try
            {
                switch (which)
                {
                case "TransformThis":
                    return TransformThis(value);
                case "AnyObject":
                    return AnyObject(value);
                case "GameObjectArgument":
                    return GameObjectArgument(value);
                case "StoredID":
                    return StoredID(value);
                }
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }
    }
}
