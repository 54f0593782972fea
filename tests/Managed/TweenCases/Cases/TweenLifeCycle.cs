using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // Tweens run in whole player frames of 1/64 s: callbacks, loops, completion, pauses, real time and the
    // faults of a run.
    public static class TweenLifeCycle
    {
        static List<List<float>> Runs()
        {
            var runs = new List<List<float>> { new List<float>() };
            foreach (TweenReceiver.Heard heard in TweenReceiver.heard)
            {
                if (heard.message == "step")
                    runs[runs.Count - 1].Add((float)heard.value);
                else if (heard.message == "end")
                    runs.Add(new List<float>());
            }
            return runs;
        }

        [Case]
        static void BeginComesBeforeTheFirstStep()
        {
            GameObject target = Object("stepped");
            Steps.Number(target, "duration", 0.5F, "easing", "Linear");
            Steps.Frames(1);
            List<TweenReceiver.Heard> heard = TweenReceiver.heard;
            Check.Equal("begin step(0) ", Steps.Show(), "the first frame: begin, then the step at progress 0");
            Check.That(heard.Count == 2 && heard[0].frame == heard[1].frame, "both in the first frame");
            Check.That(Steps.UntilHeard("end", 1, 100), "the tween ended: " + Steps.Show());
            // 32 frames of 1/64 s make half a second: progress k/32, then the goal once at completion.
            List<float> values = Steps.StepValues();
            if (Check.Equal(33, values.Count, "steps: " + Steps.Show()))
                for (int k = 0; k < 33; ++k)
                    Check.Equal(k == 32 ? 1F : k / 32F, values[k], "step " + k);
            Check.Equal("end", heard[heard.Count - 1].message, "the end last");
            Check.Equal(1, Steps.Heard("begin"), "one begin");
            Steps.Frames(1);
            Check.Equal(0, PropertyTween.Count(target), "the component is gone");
            Check.Equal(0, PropertyTween.Count(), "the table is gone");
            Clear(target);
        }

        [Case]
        static void BackAndForthTurnsAtEachEnd()
        {
            GameObject target = Object("swinging");
            Steps.Number(target, "duration", 1F, "easing", "Linear", "looping", "backandforth");
            Check.That(Steps.UntilHeard("end", 3, 400), "three runs ended: " + Steps.Show());
            List<List<float>> runs = Runs();
            float[] ends = { 1F, 0F, 1F };
            for (int run = 0; run < 3; ++run)
            {
                List<float> values = runs[run];
                bool up = run % 2 == 0;
                if (!Check.Equal(65, values.Count, "run " + run + "'s steps"))
                    continue;
                for (int k = 0; k < 64; ++k)
                    Check.Equal(up ? k / 64F : 1F - k / 64F, values[k], "run " + run + " step " + k);
                Check.Equal(ends[run], values[64], "run " + run + "'s end value");
            }
            Check.Equal(4, Steps.Heard("begin"), "a begin at every start");
            Check.Equal(1, PropertyTween.Count(target), "still running");
            Clear(target);
        }

        [Case]
        static void RestartSnapsBackToTheStart()
        {
            GameObject target = Object("restarting");
            PropertyTween tween = Steps.Number(target, "duration", 0.25F, "easing", "Linear", "looping", "restart", "delay", 0.125F);
            Check.That(Steps.UntilHeard("end", 1, 100), "the first run ended");
            Check.Equal(0F, (float)tween.args["onstepargs"], "back at the start before the restart delay");
            int frame = Time.frameCount;
            Check.That(Steps.UntilHeard("end", 2, 100), "the second run ended");
            List<List<float>> runs = Runs();
            Check.Equal(0F, runs[1].Count > 0 ? runs[1][0] : -1F, "the second run starts at the start");
            Check.Equal(1F, runs[1].Count > 0 ? runs[1][runs[1].Count - 1] : -1F, "and ends at the goal");
            Check.Equal(16 + 8 + 1, Time.frameCount - frame, "a run of 16 frames after 8 frames of restart delay");
            Check.Equal(2, Steps.Heard("begin"), "a begin at every start, the third still in its delay");
            Check.That(!tween.backward, "a restart runs forward");
            Clear(target);
        }

        // A long frame overshoots the end: the completion applies exactly the end, forward and backward.
        [Case]
        static void OvershootsApplyExactlyTheEnd()
        {
            GameObject target = Object("overshooting");
            // Progress 0, 0.3125, 0.625, 0.9375, 1.25: the last is never applied, the end is.
            Steps.Number(target, "duration", 0.05F, "easing", "QuadraticIn", "looping", "backandforth");
            Check.That(Steps.UntilHeard("end", 2, 50), "two runs ended: " + Steps.Show());
            List<List<float>> runs = Runs();
            Check.Equal(5, runs[0].Count, "forward steps: " + Steps.Show());
            Check.Equal(1F, runs[0][runs[0].Count - 1], "exactly 1 at the forward end");
            Check.Equal(0F, runs[1][runs[1].Count - 1], "exactly 0 at the backward end");
            foreach (List<float> run in runs)
                foreach (float value in run)
                    Check.That(value >= 0F && value <= 1F, "no value past an end: " + Steps.Show());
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
                Steps.Frames(2);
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
            PropertyTween tween = Steps.Number(target, "duration", 10F, "delay", 2F);
            Steps.Seconds(1F);
            PropertyTween.Pause(target);
            Steps.Seconds(3F);
            Check.Equal(0, Steps.Heard("begin"), "nothing while paused");
            Check.Near(1.0, tween.delay, 1.5 / 64, "about a second of delay left");
            PropertyTween.Resume(target);
            Steps.Seconds(0.875F);
            Check.Equal(0, Steps.Heard("begin"), "not before the rest of the delay");
            Steps.Seconds(0.25F);
            Check.Equal(1, Steps.Heard("begin"), "started after the rest of the delay");
            Steps.Seconds(2F);
            Check.Equal(1, Steps.Heard("begin"), "started once");
            Clear(target);
        }

        // A running tween paused and resumed goes on where it stood and keeps its delay for later runs.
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
            Steps.Frames(1);
            Check.Equal(held + 1F / 256F, tween.progress, "one step on after the resume");
            Check.Equal(1, Steps.Heard("begin"), "no second start");
            Clear(target);
        }

        // A real-time tween counts real time from its start and leaves out its delay and its pauses.
        [Case]
        static void RealTimeCountsFromTheRunsStart()
        {
            GameObject target = Object("real time");
            PropertyTween tween = Steps.Number(target, "duration", 10F, "delay", 0.5F, "realtime", true);
            Check.That(Steps.UntilHeard("begin", 1, 100), "started");
            Steps.Frames(1);
            Check.Near(Stepper.step, tween.elapsed, 1e-5, "one frame of real time after the start, not the delay");
            PropertyTween.Pause(target);
            Steps.Frames(10);
            Check.That(Stepper.AdvanceRealTime(5.0), "real time moved");
            PropertyTween.Resume(target);
            Steps.Frames(1);
            Check.Near(2.0 * Stepper.step, tween.elapsed, 1e-5, "the pause is no part of the run");
            Check.That(Stepper.AdvanceRealTime(1.0), "real time moved");
            Steps.Frames(1);
            Check.Near(1.0 + 3.0 * Stepper.step, tween.elapsed, 1e-5, "a stall while running is");
            Clear(target);
        }

        [Case]
        static void EndCallbacksMustBeNames()
        {
            GameObject target = Object("misnamed");
            Stepper.TakeLog();
            Steps.Number(target, "duration", 0.125F, "onend", 5F);
            Steps.Seconds(0.5F);
            Check.Equal(1, Steps.Logged(TweenTexts.CallbackNotStringError, LogType.Error), "refused once");
            Check.Equal(1, Steps.Heard("begin"), "the run itself went on to its end");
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
            Stepper.TakeLog();
            Steps.Frames(4);
            Check.Equal(1, Steps.Logged(TweenTexts.StepFailedError, LogType.Error), "logged once");
            Check.Equal(0, PropertyTween.Count(target), "the component is gone");
            Check.Equal(0, PropertyTween.Count(), "the table is gone");
            Clear(target);
        }

        // A kind that needs a curve but names none runs with the default one, warned.
        [Case]
        static void MissingCurvesFallBackToTheDefault()
        {
            GameObject target = Object("punchy");
            Stepper.TakeLog();
            PropertyTween tween = Steps.Number(target, "duration", 0.125F, "easing", PropertyTween.EaseKind.Punch);
            Steps.Frames(1);
            Check.Equal(1, Steps.Logged(TweenTexts.NoEaseCurveWarning, LogType.Warning), "warned");
            Check.That(tween.ease == PropertyTween.CurveOf(TweenDefaults.easing), "the default curve");
            Check.That(Steps.UntilHeard("end", 1, 20), "the tween still runs to its end");
            Clear(target);
        }

        // Unknown ease and loop names are warnings, with ExponentialOut and no loop.
        [Case]
        static void UnknownNamesAreWarnings()
        {
            GameObject target = Object("misspelt");
            // The settings are read as the component wakes, inside the registering call.
            Host.StartCapture();
            PropertyTween tween = Steps.Number(target, "duration", 0.125F, "easing", "Wobbly", "looping", "forever");
            string log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.EaseKindParseWarning + "Wobbly"), "the ease name: " + log);
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.LoopKindParseWarning + "forever"), "the loop name: " + log);
            Check.Equal(16, (int)tween.easeKind, "ExponentialOut");
            Check.Equal(0, (int)tween.loopKind, "no loop");
            Check.That(Steps.UntilHeard("end", 1, 20), "runs once to its end");
            Clear(target);
        }
    }
}
