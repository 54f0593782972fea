using System;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Animation
{
    // Script clips: their range from curves, stored fields, curve binding by type and the event checks.
    public static class ClipCurves
    {
        [Case]
        static void NewClip()
        {
            var clip = new AnimationClip();
            Check.Equal(0f, clip.startTime, "start");
            Check.Equal(1f, clip.stopTime, "stop");
            Check.Equal(1f, clip.length, "length");
            Check.Equal(60f, clip.frameRate, "frame rate");
            clip.wrapMode = (WrapMode)3;
            Check.Equal((WrapMode)3, clip.wrapMode, "the wrap mode is stored as given");
            var bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
            clip.localBounds = bounds;
            Check.Equal(bounds.center, clip.localBounds.center, "bounds centre");
            Check.Equal(bounds.extents, clip.localBounds.extents, "bounds extents");
        }

        [Case]
        static void CurvesSetTheRange()
        {
            var clip = new AnimationClip();
            clip.SetCurve("Arm", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0.5f, 0, 2, 1));
            Check.Equal(0.5f, clip.startTime, "start");
            Check.Equal(2f, clip.length, "length is the stop time");
            clip.SetCurve("Arm", typeof(Transform), "localRotation.z", AnimationCurve.Linear(0, 0, 3, 1));
            clip.EnsureQuaternionContinuity();
            Check.Equal(3f, clip.stopTime, "the rotation extends it");
            clip.SetCurve("Arm", typeof(Transform), "localRotation", null);
            Check.Equal(2f, clip.stopTime, "the rotation removed");
            clip.ClearCurves();
            Check.Equal(1f, clip.stopTime, "no curves");
        }

        [Case]
        static void CurveErrors()
        {
            var clip = new AnimationClip();
            AnimationCurve curve = AnimationCurve.Linear(0, 0, 1, 1);
            Check.Throws<NullReferenceException>(delegate { clip.SetCurve("", null, "x", curve); }, "a null type");
            try
            {
                clip.SetCurve("", null, "x", curve);
            }
            catch (NullReferenceException e)
            {
                Check.Equal("(null)", e.Message, "its message");
            }
            Host.StartCapture();
            clip.SetCurve("", typeof(string), "length", curve);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains("Can't assign curve because the type does not inherit from Component."),
                       "not a component: " + Check.Show(log));
            Check.Equal(1f, clip.stopTime, "nothing set");
        }

        [Case]
        static void EventChecks()
        {
            var clip = new AnimationClip();
            try
            {
                clip.AddEvent(null);
                Check.Fail("a null event passed");
            }
            catch (NullReferenceException e)
            {
                Check.Equal("(null)", e.Message, "a null event");
            }
            try
            {
                clip.AddEvent(new AnimationEvent());
                Check.Fail("an event without a record passed");
            }
            catch (NullReferenceException e)
            {
                Check.Equal("Animation Event is out of scope", e.Message, "an event without a record");
            }
        }
    }
}
