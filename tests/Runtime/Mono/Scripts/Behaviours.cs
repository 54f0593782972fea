using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoTests
{
    // What the fixture behaviours ran, in order; the tests read and clear it.
    public static class Journal
    {
        static readonly List<string> entries = new List<string>();

        public static void Add(string entry)
        {
            entries.Add(entry);
        }

        public static string Take()
        {
            string text = string.Join(" ", entries.ToArray());
            entries.Clear();
            return text;
        }
    }

    // Host operations the behaviours call on themselves; the test suite registers them.
    public static class Host
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Disable(MonoBehaviour behaviour);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyGameObject(MonoBehaviour behaviour);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyGameObjectImmediate(MonoBehaviour behaviour);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokeRepeating(MonoBehaviour behaviour, string name, float time, float rate);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern object StartCoroutine(MonoBehaviour behaviour, IEnumerator routine);
    }

    public class LifeCycleRecorder : MonoBehaviour
    {
        public LifeCycleRecorder() { Journal.Add("ctor"); }
        void Awake() { Journal.Add("Awake"); }
        void OnEnable() { Journal.Add("OnEnable"); }
        void Start() { Journal.Add("Start"); }
        void Update() { Journal.Add("Update"); }
        void LateUpdate() { Journal.Add("LateUpdate"); }
        void OnDisable() { Journal.Add("OnDisable"); }
        void OnDestroy() { Journal.Add("OnDestroy"); }
    }

    public class StartWithoutUpdate : MonoBehaviour
    {
        void Awake() { Journal.Add("Awake"); }
        void OnEnable() { Journal.Add("OnEnable"); }
        void Start() { Journal.Add("Start"); }
    }

    public class DisablesInAwake : MonoBehaviour
    {
        void Awake() { Journal.Add("Awake"); Host.Disable(this); }
        void OnEnable() { Journal.Add("OnEnable"); }
        void Start() { Journal.Add("Start"); }
        void OnDestroy() { Journal.Add("OnDestroy"); }
    }

    public class DestroysInAwake : MonoBehaviour
    {
        void Awake() { Journal.Add("Awake"); Host.DestroyGameObject(this); }
        void OnEnable() { Journal.Add("OnEnable"); }
        void Start() { Journal.Add("Start"); }
    }

    // An intermediate class: its Update is inherited.
    public class RecorderBase : MonoBehaviour
    {
        void Update() { Journal.Add("Base.Update"); }
    }

    public class DerivedRecorder : RecorderBase
    {
    }

    public class WithoutUpdate : MonoBehaviour
    {
        public void Tick() { }
    }

    public class ThrowingUpdate : MonoBehaviour
    {
        void Update() { Journal.Add("throw"); throw new System.InvalidOperationException("update failed"); }
    }

    public class CountingUpdate : MonoBehaviour
    {
        public static int calls;
        void Update() { ++calls; }
    }

    public class Coroutines : MonoBehaviour
    {
        public static Coroutines last;
        public object pending;

        void Awake() { last = this; }
        void Update() { Journal.Add("Update"); }

        public IEnumerator YieldNull()
        {
            Journal.Add("a");
            yield return null;
            Journal.Add("b");
        }

        public IEnumerator ZeroSeconds()
        {
            Journal.Add("a");
            yield return new WaitForSeconds(0);
            Journal.Add("b");
        }

        public IEnumerator Seconds()
        {
            Journal.Add("s");
            yield return new WaitForSeconds(1.5f);
            Journal.Add("t");
        }

        public IEnumerator Immediate()
        {
            Journal.Add("i");
            yield break;
        }

        public IEnumerator Inner()
        {
            Journal.Add("inner1");
            yield return null;
            Journal.Add("inner2");
        }

        public IEnumerator OuterWaiting()
        {
            Journal.Add("outer1");
            yield return pending;
            Journal.Add("outer2");
        }

        public IEnumerator SecondWaiter()
        {
            Journal.Add("second1");
            yield return pending;
            Journal.Add("second2");
        }

        public object operation;

        public IEnumerator WaitForOperation()
        {
            Journal.Add("w1");
            yield return operation;
            Journal.Add("w2");
        }

        public IEnumerator Forever()
        {
            while (true)
            {
                Journal.Add("f");
                yield return null;
            }
        }
    }

    public class Receiver : MonoBehaviour
    {
        public void TakeFloat(float value) { Journal.Add("float " + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        public void TakeString(string value) { Journal.Add("string " + value); }
        public void TakeNothing() { Journal.Add("nothing"); }
        public void TakeTwo(int a, int b) { Journal.Add("two"); }
        public void Ping() { Journal.Add("ping " + GetInstanceID()); }
        public void DestroySelf() { Journal.Add("destroy"); Host.DestroyGameObjectImmediate(this); }
        public void Tick() { Journal.Add("tick"); }
        public void Tock() { Journal.Add("tock"); }

        public void TryRepeat(float rate)
        {
            try
            {
                Host.InvokeRepeating(this, "Tick", 0, rate);
                Journal.Add("scheduled");
            }
            catch (HalvoException e)
            {
                Journal.Add("refused " + e.GetType().Name + " " + e.Message);
            }
        }
    }
}
