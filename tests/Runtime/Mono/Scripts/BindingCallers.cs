using System;
using System.Collections;
using HalvoEngine;

namespace HalvoTests
{
    // Calls the engine's own MonoBehaviour externs on itself and answers what they returned, or the
    // exception they raised.
    public class BindingCaller : MonoBehaviour
    {
        public object StartByName(string name, object value)
        {
            try { return StartCoroutine(name, value); } catch (Exception e) { return e; }
        }

        public object StartEnumerator(bool withRoutine)
        {
            try { return StartCoroutine(withRoutine ? Routine() : null); } catch (Exception e) { return e; }
        }

        public object Stop(string name)
        {
            try { StopCoroutine(name); return null; } catch (Exception e) { return e; }
        }

        public object CallInvoke(string name, float time)
        {
            try { Invoke(name, time); return null; } catch (Exception e) { return e; }
        }

        public object CallInvokeRepeating(string name, float time, float rate)
        {
            try { InvokeRepeating(name, time, rate); return null; } catch (Exception e) { return e; }
        }

        public object CallCancelInvoke(string name)
        {
            try { CancelInvoke(name); return null; } catch (Exception e) { return e; }
        }

        public object SetEnabled(bool value)
        {
            try { enabled = value; return null; } catch (Exception e) { return e; }
        }

        public object IsEnabled()
        {
            try { return enabled; } catch (Exception e) { return e; }
        }

        IEnumerator Counted(object value)
        {
            Journal.Add("c1:" + value);
            yield return null;
            Journal.Add("c2");
        }

        IEnumerator Routine()
        {
            Journal.Add("r1");
            yield return null;
            Journal.Add("r2");
        }

        void Ping()
        {
            Journal.Add("Ping");
        }

        void ping()
        {
            Journal.Add("ping");
        }
    }
}
