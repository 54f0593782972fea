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

        public static GameObject[] Targets()
        {
            return targets;
        }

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

    // The moving baseline: writes its object's position from the tween's curve and progress every frame.
    public class CurveMover : MonoBehaviour
    {
        public Vector3 start;
        public Vector3 goal;
        public float duration = 1000000F;
        public float elapsed;

        void Update()
        {
            float progress = (float)((double)elapsed / duration);
            transform.position = new Vector3(PropertyTween.ExponentialOut(start.x, goal.x, progress),
                                             PropertyTween.ExponentialOut(start.y, goal.y, progress),
                                             PropertyTween.ExponentialOut(start.z, goal.z, progress));
            elapsed = (float)((double)elapsed + Time.deltaTime);
        }
    }

    // The tweens that move things, stepped by the native frames: one tween (or mover) per object.
    public static class TweenSteps
    {
        const float Long = 1000000F;
        static long countStart;

        // 0 move, 1 scale, 2 rotate, 3 shake, 4 punch, 5 value with onstep, 6 renderer colour, 7 plain movers.
        public static void StartKind(int kind)
        {
            GameObject[] targets = TweenLoops.Targets();
            Vector3 goal = new Vector3(3F, 2F, 1F);
            for (int i = 0; i < targets.Length; ++i)
            {
                GameObject target = targets[i];
                switch (kind)
                {
                    case 0:
                        PropertyTween.StartPositionTween(target, PropertyTween.MakeArgs("position", goal, "duration", Long));
                        break;
                    case 1:
                        PropertyTween.StartScaleTween(target, PropertyTween.MakeArgs("scale", goal, "duration", Long));
                        break;
                    case 2:
                        PropertyTween.StartRotationTween(target, PropertyTween.MakeArgs("rotation", goal, "duration", Long));
                        break;
                    case 3:
                        PropertyTween.StartShakePositionTween(target, PropertyTween.MakeArgs("amount", goal, "duration", Long));
                        break;
                    case 4:
                        PropertyTween.StartPunchPositionTween(target, PropertyTween.MakeArgs("amount", goal, "duration", Long));
                        break;
                    case 5:
                        PropertyTween.StartValueTween(target, PropertyTween.MakeArgs("origin", 0F, "goal", 1F, "duration", Long,
                            "onstep", "Stepped"));
                        break;
                    case 6:
                        if (target.renderer == null)
                            target.AddComponent("MeshRenderer");
                        PropertyTween.StartColorTween(target, PropertyTween.MakeArgs("color", Color.red, "duration", Long));
                        break;
                    case 7:
                        CurveMover mover = (CurveMover)target.AddComponent("CurveMover");
                        mover.goal = goal;
                        break;
                }
            }
            // The set-up's garbage is collected before the frames are timed.
            GC.Collect();
        }

        public static int Count()
        {
            return PropertyTween.Count();
        }

        public static void StopAll()
        {
            PropertyTween.StopAll();
            foreach (GameObject target in TweenLoops.Targets())
            {
                Component mover = target.GetComponent("CurveMover");
                if (mover != null)
                    HalvoEngine.Object.Destroy(mover);
            }
        }

        public static void BeginCount()
        {
            countStart = GC.GetAllocatedBytesForCurrentThread();
        }

        public static long EndCount()
        {
            return GC.GetAllocatedBytesForCurrentThread() - countStart;
        }

        // One frame's damped step of every object toward a point, through the short form.
        public static void DampAll()
        {
            GameObject[] targets = TweenLoops.Targets();
            Vector3 goal = new Vector3(3F, 2F, 1F);
            for (int i = 0; i < targets.Length; ++i)
                PropertyTween.DampPosition(targets[i], goal, 1F);
        }

        // The same positions written by SmoothDamp itself.
        public static void SmoothDampAll()
        {
            GameObject[] targets = TweenLoops.Targets();
            Vector3 goal = new Vector3(3F, 2F, 1F);
            float time = 1F * TweenDefaults.dampFactor;
            for (int i = 0; i < targets.Length; ++i)
            {
                Transform moved = targets[i].transform;
                Vector3 at = moved.position;
                float vx = 0F, vy = 0F, vz = 0F;
                moved.position = new Vector3(Mathf.SmoothDamp(at.x, goal.x, ref vx, time),
                                             Mathf.SmoothDamp(at.y, goal.y, ref vy, time),
                                             Mathf.SmoothDamp(at.z, goal.z, ref vz, time));
            }
        }

        // Bytes per short-form call, over every object.
        public static long DampBytesPerCall()
        {
            GameObject[] targets = TweenLoops.Targets();
            BeginCount();
            DampAll();
            return targets.Length > 0 ? EndCount() / targets.Length : 0;
        }
    }
}
