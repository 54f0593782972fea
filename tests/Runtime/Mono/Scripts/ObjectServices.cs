using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoTests
{
    // The object services as scripts reach them; the object-services suite registers the natives.
    public static class ServiceHost
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyGameObjectImmediate(MonoBehaviour behaviour);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroySelfImmediate(MonoBehaviour behaviour);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TagOf(string name);

        // The tag number, or the exception the native raised.
        public static string TryTag(string name)
        {
            try
            {
                return TagOf(name).ToString();
            }
            catch (HalvoException e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
        }
    }

    public class DestroysItsObjectImmediatelyInAwake : MonoBehaviour
    {
        void Awake() { Journal.Add("Awake"); ServiceHost.DestroyGameObjectImmediate(this); Journal.Add("after"); }
        void OnEnable() { Journal.Add("OnEnable"); }
        void Start() { Journal.Add("Start"); }
        void OnDisable() { Journal.Add("OnDisable"); }
        void OnDestroy() { Journal.Add("OnDestroy"); }
    }

    public class DestroysItselfImmediatelyInOnEnable : MonoBehaviour
    {
        void OnEnable() { Journal.Add("OnEnable"); ServiceHost.DestroySelfImmediate(this); Journal.Add("after"); }
        void Start() { Journal.Add("Start"); }
        void OnDestroy() { Journal.Add("OnDestroy"); }
    }
}
