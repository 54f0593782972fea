using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // What the serving and overlay cases need of their host (tests/Managed/MiniGameCases/ManagedMiniGameCaseHost.cpp).
    public static class MiniGameHost
    {
        // An object the case made, loadable under the resource path as a prefab is.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool AddObjectResource(string path, Object asset);

        // The hierarchy persistent, as a prefab loaded from the resources is: scene searches pass it by.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool MarkAsPrefab(GameObject root);

        // The one-shots the source plays over its clip right now.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int OneShots(AudioSource source);

        // The run's own user folder (the persistent data folder is below it).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string UserRoot();
    }
}
