using System;
using System.Reflection;

namespace HalvoEngine
{
    // Called by the engine when an argument does not match a method's parameter natively:
    // reflection does the conversion on the managed side.
    public sealed class SetupCoroutine
    {
        const BindingFlags kInstanceFlags =
            BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance;
        const BindingFlags kStaticFlags =
            BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static;

        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
                args = new object[] { variable };
            return behaviour.GetType().InvokeMember(name, kInstanceFlags, null, behaviour, args, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
                args = new object[] { variable };
            return klass.InvokeMember(name, kStaticFlags, null, null, args, null, null, null);
        }
    }
}
