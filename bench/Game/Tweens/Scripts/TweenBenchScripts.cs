using System;
using System.Collections;
using HalvoEngine;

namespace HalvoBench
{
    // The baseline's behaviour: as small as a component with an Update can be.
    public class PlainBehaviour : MonoBehaviour
    {
        public static int updates;

        void Update()
        {
            ++updates;
        }
    }

    // The managed halves of the tween benchmarks: one object per tween, made once per size.
    public static class TweenLoops
    {
        static GameObject[] targets = new GameObject[0];
        static Component[] plain = new Component[0];

        public static void MakeTargets(int count)
        {
            foreach (GameObject target in targets)
                if (target != null)
                    HalvoEngine.Object.DestroyImmediate(target);
            targets = new GameObject[count];
            plain = new Component[count];
            for (int i = 0; i < count; ++i)
                targets[i] = new GameObject("tween target");
        }

        public static void RegisterTweens()
        {
            for (int i = 0; i < targets.Length; ++i)
            {
                Hashtable args = new Hashtable(8);
                args["kind"] = "value";
                args["method"] = "number";
                args["origin"] = 0F;
                args["goal"] = 1F;
                args["duration"] = 10F;
                args["easing"] = PropertyTween.EaseKind.Linear;
                PropertyTween.Register(targets[i], args);
            }
        }

        public static int StopTweens()
        {
            int left = PropertyTween.Count();
            PropertyTween.StopAll();
            return left;
        }

        public static void AddPlain()
        {
            for (int i = 0; i < targets.Length; ++i)
                plain[i] = targets[i].AddComponent("PlainBehaviour");
        }

        public static void DestroyPlain()
        {
            for (int i = 0; i < plain.Length; ++i)
                HalvoEngine.Object.Destroy(plain[i]);
        }

        public static float EaseThroughCurve(int count)
        {
            PropertyTween.EaseCurve curve = PropertyTween.ExponentialOut;
            double step = 1.0 / count;
            float sum = 0F;
            for (int i = 0; i < count; ++i)
                sum = (float)(sum + curve(0F, 1F, (float)(i * step)));
            return sum;
        }

        // The same curve written out where it is used.
        public static float EaseInline(int count)
        {
            double step = 1.0 / count;
            float sum = 0F;
            for (int i = 0; i < count; ++i)
            {
                float v = (float)(i * step);
                double d = (float)(1.0 - 0.0);
                sum = (float)(sum + (float)(d * (1.0 - Mathf.Pow(2F, (float)(-10.0 * v))) + 0.0));
            }
            return sum;
        }
    }
}
