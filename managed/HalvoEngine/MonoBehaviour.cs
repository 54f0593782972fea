using System.Collections;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Base of every game script; the engine creates its engine object together with the managed one.
    public class MonoBehaviour : Behaviour
    {
#pragma warning disable 824 // bound to an engine native that does nothing
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();
#pragma warning restore 824

        // Calls the method of that name once, time seconds later.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Invoke(string methodName, float time);

        // Calls the method after time seconds, then every repeatRate seconds (0: once).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);

        // Removes the pending calls of exactly that method name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CancelInvoke(string methodName);

        public Coroutine StartCoroutine(IEnumerator routine)
        {
            return StartCoroutine_Auto(routine);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine_Auto(IEnumerator routine);

        // Calls the named method (with value when it takes a parameter) and runs the enumerator it returns.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);

        public Coroutine StartCoroutine(string methodName)
        {
            return StartCoroutine(methodName, null);
        }

        // Whether OnGUI takes part in automatic layout: the engine then runs it for the layout event too and
        // orders it by its GUI depth. On by default.
        public extern bool useGUILayout
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Stops the coroutines of this behaviour started by that method name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopCoroutine(string methodName);
    }
}
