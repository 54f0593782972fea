using System;
using System.Collections;
using HalvoEngine;

namespace HalvoEngine
{
    // The managed face of a download, as the engine's download classes give it: the native pointer first.
    // The engine assembly has none yet; the scheduler finds this one by name.
    public sealed class WWW
    {
        internal IntPtr m_Ptr;
    }
}

namespace HalvoTests
{
    public class GUIRecorder : MonoBehaviour
    {
        public static int mode;

        void Start() { Journal.Add("Start"); }

        void OnGUI()
        {
            Journal.Add("OnGUI");
            if (mode == 1)
                throw new GUIExitException();
            if (mode == 2)
                throw new InvalidOperationException("gui failed");
        }
    }

    // Engine messages by name; the test suite defines the identifiers.
    public class EngineMessages : MonoBehaviour
    {
        void OnTestPlain() { Journal.Add("plain"); }
        void OnTestInt(int value) { Journal.Add("int " + value); }
        void OnTestBool(bool value) { Journal.Add("bool " + value); }
        void OnTestFloat(float value) { Journal.Add("float " + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        void OnTestObject(GameObject value) { Journal.Add("object " + ((object)value == null ? 0 : value.GetInstanceID())); }
        void OnTestSkipped() { Journal.Add("skipped-ran"); }
        void OnTestHit(Camera value) { Journal.Add("hit"); }
        void OnTestThrows() { Journal.Add("throws"); throw new InvalidOperationException("message failed"); }

        IEnumerator OnTestRoutine()
        {
            Journal.Add("routine1");
            yield return null;
            Journal.Add("routine2");
        }
    }

    public class ImageFilter : MonoBehaviour
    {
        void Start() { Journal.Add("Start"); }

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Journal.Add("image " + ((object)source == null ? "null" : "src") + " " +
                        ((object)destination == null ? "null" : "dst"));
        }
    }

    public class FrameWaits : MonoBehaviour
    {
        public object download;

        void FixedUpdate() { Journal.Add("FixedUpdate"); }
        void Update() { Journal.Add("Update"); }
        void LateUpdate() { Journal.Add("LateUpdate"); }

        public IEnumerator FixedTwice()
        {
            Journal.Add("x1");
            yield return new WaitForFixedUpdate();
            Journal.Add("x2");
            yield return new WaitForFixedUpdate();
            Journal.Add("x3");
        }

        public IEnumerator EndOfFrame()
        {
            Journal.Add("e1");
            yield return new WaitForEndOfFrame();
            Journal.Add("e2");
        }

        public IEnumerator Download()
        {
            Journal.Add("d1");
            yield return download;
            Journal.Add("d2");
        }
    }

    public class Named : MonoBehaviour
    {
        public void Hello() { Journal.Add("hello " + gameObjectName); }
        public void Bye() { Journal.Add("bye " + gameObjectName); Host.DestroyGameObjectImmediate(this); }
        public string gameObjectName = "";
    }

    [RequiredComponents(typeof(Camera))]
    public class NeedsCamera : MonoBehaviour
    {
    }

    [RequiredComponents(typeof(Camera))]
    [RequiredComponents(typeof(Behaviour))]
    public class NeedsTwo : MonoBehaviour
    {
    }

    [RequiredComponents(typeof(Behaviour))]
    public class NeedsMoreThanItsBase : NeedsCamera
    {
    }

    public class NeedsNothing : MonoBehaviour
    {
    }

    // Updates that throw, reached by the update pass and by an invocation: one short enough for the
    // runtime to inline, one longer.
    public class ThrowsBothWays : MonoBehaviour
    {
        void Update()
        {
            throw new InvalidOperationException("failed the same way");
        }
    }

    public class ThrowsFromLongUpdate : MonoBehaviour
    {
        public int frames;

        void Update()
        {
            frames = frames + 1;
            if (frames > 0)
                throw new InvalidOperationException("failed the same way");
        }
    }
}
