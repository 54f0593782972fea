using System;
using System.Runtime.InteropServices;

namespace HalvoTests
{
    // The shape of the update passes' shared calls: an open delegate over an instance method, typed by its
    // class at run time and called as taking any object.
    public static class OpenCallProbe
    {
        public class Counter
        {
            public int count;

            void Tick()
            {
                ++count;
            }
        }

        [StructLayout(LayoutKind.Explicit)]
        struct OpenCall
        {
            [FieldOffset(0)] public Delegate typed;
            [FieldOffset(0)] public Action<object> call;
        }

        public static int CallShared(int times)
        {
            var method = typeof(Counter).GetMethod("Tick", System.Reflection.BindingFlags.Instance |
                                                           System.Reflection.BindingFlags.NonPublic);
            OpenCall open = default(OpenCall);
            open.typed = Delegate.CreateDelegate(typeof(Action<>).MakeGenericType(typeof(Counter)), null, method);
            var first = new Counter();
            var second = new Counter();
            for (int i = 0; i < times; ++i)
            {
                open.call(first);
                open.call(second);
            }
            return first.count + second.count;
        }
    }
}
