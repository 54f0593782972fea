using System;
using HalvoEngine;

namespace HalvoTests
{
    // Writes each mouse message as "<object>.<message>" into the journal.
    public class MouseJournal : MonoBehaviour
    {
        void Note(string message) { Journal.Add(gameObject.name + "." + message); }

        void OnMousePress() { Note("Press"); }
        void OnMouseHold() { Note("Hold"); }
        void OnMouseClick() { Note("Click"); }
        void OnMouseRelease() { Note("Release"); }
        void OnMouseArrive() { Note("Arrive"); }
        void OnMouseHover() { Note("Hover"); }
        void OnMouseLeave() { Note("Leave"); }
    }

    // Fails in its press; the other messages still note.
    public class MouseThrower : MouseJournal
    {
        void OnMousePress()
        {
            Journal.Add(gameObject.name + ".Press");
            throw new InvalidOperationException("press refused");
        }
    }

    // Destroys its own object when the pointer arrives.
    public class MouseArriveDestroyer : MouseJournal
    {
        void OnMouseArrive()
        {
            Journal.Add(gameObject.name + ".Arrive");
            DestroyImmediate(gameObject);
        }
    }

    // Destroys its own object in the click.
    public class MouseClickDestroyer : MouseJournal
    {
        void OnMouseClick()
        {
            Journal.Add(gameObject.name + ".Click");
            DestroyImmediate(gameObject);
        }
    }
}

namespace HalvoTests
{
    // The scene ray query as scripts call it; the record lives in a static field between calls.
    public static class RayCalls
    {
        static RaycastHit kept;

        public static string Cast(Vector3 origin, Vector3 direction, float distance, int mask)
        {
            bool found = Physics.Raycast(origin, direction, out kept, distance, mask);
            return found + " " + (kept.collider == null ? "none" : kept.collider.gameObject.name) + " " +
                   (kept.rigidbody == null ? "nobody" : "body");
        }
    }
}

namespace HalvoTests
{
    // What frames of the engine's mouse dispatcher allocate on this thread, the pointer kept still; the
    // dispatcher is internal to the engine assembly, so it is called through a delegate made once.
    public static class MouseDispatchBytes
    {
        public static long Measure(int frames)
        {
            Type dispatcher = typeof(HalvoEngine.Object).Assembly.GetType("HalvoEngine.SendMouseEvents");
            var method = dispatcher.GetMethod("DoSendMouseEvents", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic);
            var dispatch = (Action<int, int>)Delegate.CreateDelegate(typeof(Action<int, int>), method);
            dispatch(0, 1);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < frames; ++i)
                dispatch(0, 1);
            return GC.GetAllocatedBytesForCurrentThread() - before;
        }
    }
}
