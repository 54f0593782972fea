using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // What the foundations' cases need of their host (tests/Managed/FloorCases/ManagedFloorCaseHost.cpp).
    public static class FloorCaseHost
    {
        // A text asset with that text under the resource path.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool AddTextResource(string path, string text);

        // An object the case made, loadable under the resource path as a prefab is.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool AddObjectResource(string path, Object asset);

        // The run's own user folder (the persistent data folder is below it).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string UserRoot();
    }
}
