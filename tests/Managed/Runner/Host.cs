using System;
using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // What the native case host does for a case: the engine's frame loop and engine services that the
    // engine's own API does not reach (tests/Managed/ManagedHostServices.cpp).
    public static class Host
    {
        // One frame in the player's order: updates, delayed calls, late updates, end of frame, then the
        // releases queued for the main thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Frame();

        // The engine's console text and log messages (each followed by a line feed) since the capture
        // started or was last taken.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StartCapture();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeConsole();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeLog();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopCapture();

        // The engine's tracked-handle table over stand-in records (addresses never read).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TrackedHandle TrackedHandleFor(long record, Type handleClass);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyTrackedRecord(long record);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TrackedHandleEntries();

        // A full managed collection (weak handles to collected objects then answer null).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CollectGarbage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int QueuedMainThreadReleases();

        // The in-process game service, reset with this player configured (not yet signed in).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetGameServices(string alias, string playerID);
        // Completions and every queued delivery; answers the deliveries made.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SettleGameService();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int RunGameServiceCompletions();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScoresFailed(bool failed);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddDescription(string identifier);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LiveLeaderboardHolders();

        // One update of the component, seconds after the animation clock (no manager runs in the host).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AdvanceAnimation(HalvoEngine.Animation animation, float seconds);
        // A state's blend weight (not in the scripting API); -1 for no such state.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float AnimationWeight(HalvoEngine.Animation animation, string state);
    }
}
