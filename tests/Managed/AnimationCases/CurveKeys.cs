using System;
using System.Runtime.Serialization;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Animation
{
    // The script curve over the engine's: keys sorted by time, the index and record checks, the wrap
    // modes, the two easy constructors and the finaliser's release reaching the main thread.
    public static class CurveKeys
    {
        static string Keys(AnimationCurve curve)
        {
            string text = "";
            foreach (Keyframe key in curve.keys)
                text += "(" + key.time + ", " + key.value + ", " + key.inSlope + ", " + key.outSlope + ")";
            return text;
        }

        [Case]
        static void KeysReadBackInTimeOrder()
        {
            var curve = new AnimationCurve();
            curve.keys = new Keyframe[] { new Keyframe(3, 30, 0, 0), new Keyframe(1, 10, 0, 0),
                                          new Keyframe(2, 20, 0, 0) };
            Check.Equal("(1, 10, 0, 0)(2, 20, 0, 0)(3, 30, 0, 0)", Keys(curve), "the keys");
            Check.Equal(3, curve.length, "the length");
            Check.Equal(20f, curve[1].value, "the indexer");
            Check.Equal(0, new AnimationCurve().keys.Length, "a new curve's keys");
        }

        [Case]
        static void AddMoveRemoveAndSmooth()
        {
            var curve = new AnimationCurve(new Keyframe(0, 0, 0, 0), new Keyframe(2, 4, 0, 0));
            Check.Equal(-1, curve.AddKey(2, 9), "a key at a taken time");
            Check.Equal("(0, 0, 0, 0)(2, 4, 0, 0)", Keys(curve), "keys unchanged");
            Check.Equal(1, curve.AddKey(1, 1), "the smoothed key's index");
            Check.Equal(2f, curve[1].inSlope, "its slope from its neighbours");
            Check.Equal(3, curve.AddKey(new Keyframe(3, 5, 0, 0)), "a whole key");
            Check.Equal(0, curve.MoveKey(3, new Keyframe(-1, 6, 0, 0)), "moved before the others");
            curve.RemoveKey(0);
            Check.Equal("(0, 0, 1, 1)(1, 1, 2, 2)(2, 4, 3, 3)", Keys(curve), "after the removal");
            curve.SmoothTangents(1, 1.0f);
            Check.Equal(1f, curve[1].outSlope, "bias 1 takes the incoming slope");
        }

        [Case]
        static void IndexAndRecordChecks()
        {
            var curve = new AnimationCurve(new Keyframe(0, 1, 0, 0));
            Check.Throws<IndexOutOfRangeException>(delegate { curve.RemoveKey(1); }, "one past the keys");
            Check.Throws<IndexOutOfRangeException>(delegate { var k = curve[-1]; }, "the indexer at -1");
            Check.Throws<IndexOutOfRangeException>(delegate { curve.MoveKey(5, new Keyframe()); }, "MoveKey past");
            Check.Throws<IndexOutOfRangeException>(delegate { curve.SmoothTangents(-2, 0); }, "SmoothTangents -2");

            // A curve whose record never came: the index test comes first, then the record test.
            var empty = (AnimationCurve)FormatterServices.GetUninitializedObject(typeof(AnimationCurve));
            Check.Throws<IndexOutOfRangeException>(delegate { empty.RemoveKey(-1); }, "RemoveKey(-1) without a record");
            Check.Throws<NullReferenceException>(delegate { empty.RemoveKey(0); }, "RemoveKey(0) without a record");
            Check.Throws<NullReferenceException>(delegate { empty.Evaluate(0); }, "Evaluate without a record");
            Check.Throws<NullReferenceException>(delegate { var n = empty.length; }, "length without a record");
        }

        [Case]
        static void LinearAndEaseInOut()
        {
            AnimationCurve linear = AnimationCurve.Linear(0, 0, 2, 4);
            Check.Equal("(0, 0, 0, 2)(2, 4, 2, 0)", Keys(linear), "the linear keys");
            Check.Equal(2f, linear.Evaluate(1), "halfway");
            Check.Equal(4f, linear.Evaluate(9), "clamped after the end");
            AnimationCurve ease = AnimationCurve.EaseInOut(0, 0, 1, 1);
            Check.Equal(0.5f, ease.Evaluate(0.5f), "eased halfway");
            Check.Near(0.15625, ease.Evaluate(0.25f), 1e-6, "eased at a quarter");
            AnimationCurve flat = null;
            Check.NoThrow(delegate { flat = AnimationCurve.Linear(1, 0, 1, 5); }, "equal times");
            Check.That(float.IsInfinity(flat.keys[0].outSlope), "an infinite slope");
        }

        [Case]
        static void WrapModes()
        {
            var curve = new AnimationCurve(new Keyframe(0, 0, 0, 1), new Keyframe(1, 1, 1, 0));
            Check.Equal(WrapMode.ClampForever, curve.preWrapMode, "new pre");
            Check.Equal(WrapMode.ClampForever, curve.postWrapMode, "new post");
            curve.preWrapMode = WrapMode.Once;
            Check.Equal(WrapMode.ClampForever, curve.preWrapMode, "once reads back as clamp forever");
            curve.postWrapMode = WrapMode.Loop;
            Check.Equal(WrapMode.Loop, curve.postWrapMode, "loop");
            Check.Near(curve.Evaluate(0.25f), curve.Evaluate(2.25f), 1e-6, "a loop repeats");
            curve.postWrapMode = WrapMode.PingPong;
            Check.Equal(WrapMode.PingPong, curve.postWrapMode, "ping-pong");
            Check.Near(curve.Evaluate(0.25f), curve.Evaluate(1.75f), 1e-6, "ping-pong reflects");
        }

        static void Drop()
        {
            for (int i = 0; i < 8; ++i)
                new AnimationCurve(new Keyframe(0, i, 0, 0));
        }

        [Case]
        static void FinalisedCurvesAreFreedOnTheMainThread()
        {
            Host.Frame();
            Drop();
            Host.CollectGarbage();
            GC.WaitForPendingFinalizers();
            Check.That(Host.QueuedMainThreadReleases() > 0, "the finaliser queued releases");
            Host.Frame();
            Check.Equal(0, Host.QueuedMainThreadReleases(), "the frame ran them");
        }
    }
}
