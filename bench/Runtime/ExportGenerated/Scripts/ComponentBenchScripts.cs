using System;
using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoBench
{
    // Script loops over GameObject.GetComponent by type, and the same loop over an internal call of the
    // same shape (the game object and the type in, a component out) whose native answers null. Both count
    // the calls that answered, so the caller sees the work was done.
    public static class ComponentLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Component INTERNAL_CALL_EmptyGetComponent(GameObject self, Type type);

        public static int GetComponents(GameObject gameObject, Type type, int count)
        {
            int found = 0;
            for (int i = 0; i < count; ++i)
            {
                if ((object)gameObject.GetComponent(type) != null)
                    ++found;
            }
            return found;
        }

        public static int GetEmpty(GameObject gameObject, Type type, int count)
        {
            int found = 0;
            for (int i = 0; i < count; ++i)
            {
                if ((object)INTERNAL_CALL_EmptyGetComponent(gameObject, type) == null)
                    ++found;
            }
            return found;
        }
    }
}
