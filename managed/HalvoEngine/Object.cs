using System;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // One managed object stands for one engine object. The engine reads and writes the two fields
    // below in place, right behind the runtime's object header, so their order and widths are fixed.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
#pragma warning disable 649 // written by the engine only
        internal int instanceID;
        internal IntPtr nativeObject;
#pragma warning restore 649

        public int GetInstanceID()
        {
            return instanceID;
        }

        public override int GetHashCode()
        {
            return instanceID;
        }
    }
}
