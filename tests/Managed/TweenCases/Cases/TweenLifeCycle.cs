using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // Tweens run frame by frame: callbacks, loops, completion, pauses and the faults of a run.
    public static class TweenLifeCycle
    {
        [Case]
        static void BeginComesBeforeTheFirstStep()
        {
            GameObject target = Object("stepped");
            Steps.Number(target, "duration", 0.5F, "easing", "Linear");
            Check.That(Steps.UntilHeard("end", 1, 500), "the tween ended: " + Steps.Show());
            List<TweenReceiver.Heard> heard = TweenReceiver.heard;
            Check.Equal("begin", heard.Count > 0 ? heard[0].message : "", "begin first");
            Check.Equal("step", heard.Count > 1 ? heard[1].message : "", "a step next");
            Check.Equal((object)0F, heard.Count > 1 ? heard[1].value : null, "the first step at progress 0");
            List<float> values = Steps.StepValues();
            for (int i = 1; i < values.Count; ++i)
                Check.That(values[i] > values[i - 1], "rising at step " + i + ": " + Steps.Show());
            Check.Equal(1F, values.Count > 0 ? values[values.Count - 1] : -1F, "the goal last");
            Check.Equal("end", heard[heard.Count - 1].message, "the end last");
            Check.Equal(1, Steps.Heard("begin"), "one begin");
            Host.Frame();
            Check.Equal(0, PropertyTween.Count(target), "the component is gone");
            Check.Equal(0, PropertyTween.Count(), "the table is gone");
            Clear(target);
        }

        [Case]
        static void BackAndForthTurnsAtEachEnd()
        {
            GameObject target = Object("swinging");
            Steps.Number(target, "duration", 0.5F, "easing", "Linear", "looping", "backandforth");
            Check.That(Steps.UntilHeard("end", 3, 1000), "three runs ended: " + Steps.Show());
            // Runs between the ends: up, down, up; each turn starts the next run before its end is sent.
            var runs = new List<List<float>> { new List<float>() };
            foreach (TweenReceiver.Heard heard in TweenReceiver.heard)
            {
                if (heard.message == "step")
                    runs[runs.Count - 1].Add((float)heard.value);
                else if (heard.message == "end")
                    runs.Add(new List<float>());
            }
            float[] ends = { 1F, 0F, 1F };
            for (int run = 0; run < 3; ++run)
            {
                List<float> values = runs[run];
                bool up = run % 2 == 0;
                Check.That(values.Count > 2, "run " + run + " has steps");
                for (int i = 1; i < values.Count; ++i)
                    Check.That(up ? values[i] >= values[i - 1] : values[i] <= values[i - 1], "run " + run + " step " + i + ": " + Steps.Show());
                Check.Equal(ends[run], values.Count > 0 ? values[values.Count - 1] : -1F, "run " + run + "'s end value");
                Check.Equal(1F - ends[run], values.Count > 0 ? values[0] : -1F, "run " + run + "'s start value");
            }
            Check.Equal(4, Steps.Heard("begin"), "a begin at every start");
            Check.Equal(1, PropertyTween.Count(target), "still running");
            Clear(target);
        }

        [Case]
        static void RestartSnapsBackToTheStart()
        {
            GameObject target = Object("restarting");
            PropertyTween tween = Steps.Number(target, "duration", 0.3F, "easing", "Linear", "looping", "restart");
            Check.That(Steps.UntilHeard("end", 2, 1000), "two runs ended");
            var runs = new List<List<float>> { new List<float>() };
            foreach (TweenReceiver.Heard heard in TweenReceiver.heard)
                if (heard.message == "step")
                    runs[runs.Count - 1].Add((float)heard.value);
                else if (heard.message == "end")
                    runs.Add(new List<float>());
            Check.Equal(0F, runs[1].Count > 0 ? runs[1][0] : -1F, "the second run starts at the start");
            Check.Equal(1F, runs[1].Count > 0 ? runs[1][runs[1].Count - 1] : -1F, "and ends at the goal");
            Check.That(!tween.backward, "a restart runs forward");
            Clear(target);
        }

        // A long frame overshoots the end: the completion applies exactly the end, forward and backward.
        [Case]
        static void OvershootsApplyExactlyTheEnd()
        {
            Host.Frame();
            float step = Time.deltaTime;
            GameObject target = Object("overshooting");
            Steps.Number(target, "duration", step * 1.3F, "easing", "QuadraticIn", "looping", "backandforth");
            Check.That(Steps.UntilHeard("end", 2, 50), "two runs ended: " + Steps.Show());
            List<float> values = Steps.StepValues();
            foreach (float value in values)
                Check.That(value >= 0F && value <= 1F, "no value past an end: " + Steps.Show());
            Check.That(values.Contains(1F) && values.Contains(0F), "both ends applied exactly: " + Steps.Show());
            Clear(target);
        }

        // No positive duration: the run ends on its first step, at its end.
        [Case]
        static void RunsWithoutADurationEndAtOnce()
        {
            foreach (float duration in new[] { 0F, -1F, float.NaN })
            {
                GameObject target = Object("instant");
                Steps.Number(target, "duration", duration, "origin", 2F, "goal", 7F);
                Steps.Frames(3);
                string label = "duration " + Check.Show(duration);
                Check.Equal("begin step(7) end ", Steps.Show(), label);
                Check.Equal(0, PropertyTween.Count(), label + ": the table is gone");
                Check.Equal(0, PropertyTween.Count(target), label + ": the component is gone");
                Clear(target);
            }
        }

        // Paused in its delay and resumed later, a tween starts once, after what was left of the delay.
        [Case]
        static void PausesKeepWhatIsLeftOfTheDelay()
        {
            GameObject target = Object("waiting");
            Steps.Number(target, "duration", 10F, "delay", 2F);
            Steps.Seconds(1F);
            PropertyTween.Pause(target);
            float paused = Time.time;
            Steps.Seconds(3F);
            Check.Equal(0, Steps.Heard("begin"), "nothing while paused");
            PropertyTween.Resume(target);
            float resumed = Time.time;
            Steps.Seconds(0.8F);
            Check.Equal(0, Steps.Heard("begin"), "not before the rest of the delay");
            Steps.Seconds(0.4F);
            Check.Equal(1, Steps.Heard("begin"), "started after the rest of the delay");
            Steps.Seconds(2F);
            Check.Equal(1, Steps.Heard("begin"), "started once");
            Check.That(resumed > paused, "time ran while paused");
            Clear(target);
        }

        [Case]
        static void PausedRunsHoldTheirProgress()
        {
            GameObject target = Object("held");
            PropertyTween tween = Steps.Number(target, "duration", 4F, "delay", 0.5F, "easing", "Linear");
            Steps.Seconds(1.5F);
            PropertyTween.Pause(target, "value");
            float held = tween.progress;
            int steps = Steps.Heard("step");
            Steps.Seconds(1F);
            Check.Equal(held, tween.progress, "no progress while paused");
            Check.Equal(steps, Steps.Heard("step"), "no steps while paused");
            Check.Equal(0.5F, tween.delay, "a running tween keeps its delay");
            PropertyTween.ResumeAll("value");
            Steps.Frames(2);
            Check.That(tween.progress > held, "going on after the resume");
            Check.Equal(1, Steps.Heard("begin"), "no second start");
            Clear(target);
        }

        [Case]
        static void EndCallbacksMustBeNames()
        {
            GameObject target = Object("misnamed");
            Host.StartCapture();
            Steps.Number(target, "duration", 0.2F, "onend", 5F);
            Steps.Seconds(0.6F);
            string log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.CallbackNotStringError), "refused once: " + log);
            Check.Equal(0, PropertyTween.Count(target), "the component is destroyed");
            Check.Equal(0, PropertyTween.Count(), "its table is gone");
            Clear(target);
        }

        // An apply step that throws is logged once and drops the tween; it does not throw every frame.
        [Case]
        static void ThrowingStepsDropTheTween()
        {
            GameObject target = Object("broken");
            PropertyTween tween = SetUp(target, "value", "number", "origin", 0F, "goal", 1F);
            tween.floatValues = null;
            tween.running = true;
            Host.StartCapture();
            Steps.Frames(4);
            string log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.StepFailedError), "logged once: " + log);
            Check.Equal(0, PropertyTween.Count(target), "the component is gone");
            Check.Equal(0, PropertyTween.Count(), "the table is gone");
            Clear(target);
        }

        // A kind that needs a curve but names none runs with the default one, warned.
        [Case]
        static void MissingCurvesFallBackToTheDefault()
        {
            GameObject target = Object("punchy");
            Host.StartCapture();
            PropertyTween tween = Steps.Number(target, "duration", 0.2F, "easing", PropertyTween.EaseKind.Punch);
            Steps.Frames(1);
            string log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.NoEaseCurveWarning), "warned: " + log);
            Check.That(tween.ease == PropertyTween.CurveOf(TweenDefaults.easing), "the default curve");
            Check.That(Steps.UntilHeard("end", 1, 100), "the tween still runs to its end");
            Clear(target);
        }
    }
}
