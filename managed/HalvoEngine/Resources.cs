using System;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Assets stored under a path of the build's resources.
    public sealed class Resources
    {
        // The first asset under the path (any case) that is of the type, or a game object's first
        // component of it; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }
    }
}
