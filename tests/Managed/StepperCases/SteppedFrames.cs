using System.Collections;
using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;
using Object = HalvoEngine.Object;

namespace HalvoCases.Stepping
{
    // What each frame showed a behaviour: its Update's delta time and the fixed steps since the last one.
    public class FrameProbe : MonoBehaviour
    {
        public List<float> updateDeltas = new List<float>();
        public List<int> fixedPerFrame = new List<int>();
        public List<float> fixedDeltas = new List<float>();
        int fixedSinceUpdate;

        void FixedUpdate()
        {
            ++fixedSinceUpdate;
            fixedDeltas.Add(Time.deltaTime);
        }

        void Update()
        {
            updateDeltas.Add(Time.deltaTime);
            fixedPerFrame.Add(fixedSinceUpdate);
            fixedSinceUpdate = 0;
        }
    }

    // Steps and moves real time from inside its Update, and logs what it got.
    public class SteppingFromUpdate : MonoBehaviour
    {
        public int updates;

        void Update()
        {
            ++updates;
            bool stepped = Stepper.Step(1);
            bool moved = Stepper.AdvanceRealTime(1.0);
            Debug.Log("inner step " + stepped + ", real time " + moved);
            Debug.LogWarning("frame " + updates);
        }
    }

    // The frame of each of a coroutine's waits, in the order they ended.
    public class WaitingRoutine : MonoBehaviour
    {
        public List<string> seen = new List<string>();

        IEnumerator Start()
        {
            seen.Add("start " + Time.frameCount);
            yield return new WaitForFixedUpdate();
            seen.Add("fixed " + Time.frameCount);
            yield return null;
            seen.Add("next " + Time.frameCount);
            yield return new WaitForEndOfFrame();
            seen.Add("end " + Time.frameCount);
        }

        void LateUpdate()
        {
            seen.Add("late " + Time.frameCount);
        }
    }

    public static class SteppedFrames
    {
        const float step = 0.015625f;

        static T Make<T>(string name) where T : Component
        {
            return new GameObject(name).AddComponent<T>();
        }

        [Case]
        static void StepsMoveGameTimeByExactlyTheStep()
        {
            Check.Equal(step, Stepper.step, "the default step");
            Check.Equal(step, Stepper.fixedTimestep, "the fixed timestep follows the step");
            var probe = Make<FrameProbe>("Probe");
            float before = Time.time;
            int frames = Time.frameCount;
            Check.That(Stepper.Step(64), "64 steps run");
            Check.Equal(1f, Time.time - before, "game time after 64 steps of 1/64 s");
            Check.Equal(frames + 64, Time.frameCount, "the frame count");
            Check.Equal(step, Time.fixedDeltaTime, "the fixed timestep the scripts see");
            Check.Equal(64, probe.updateDeltas.Count, "updates");
            for (int i = 0; i < probe.updateDeltas.Count; ++i)
            {
                Check.Equal(step, probe.updateDeltas[i], "the delta time of update " + i);
                Check.Equal(1, probe.fixedPerFrame[i], "fixed updates before update " + i);
            }
            foreach (float delta in probe.fixedDeltas)
                Check.Equal(step, delta, "a fixed update's delta time");
            Object.DestroyImmediate(probe.gameObject);
        }

        [Case]
        static void FixedStepsPerFrameFollowTheFixedTimestep()
        {
            // The fixed timestep as a part of the step, and the fixed updates each frame then takes.
            var rows = new[] { new { part = 1, perFrame = 1 }, new { part = 2, perFrame = 2 }, new { part = 4, perFrame = 4 } };
            foreach (var row in rows)
            {
                Stepper.fixedTimestep = step / row.part;
                Check.Equal(step / row.part, Stepper.fixedTimestep, "the fixed timestep set, part " + row.part);
                var probe = Make<FrameProbe>("Probe " + row.part);
                Stepper.Step(8);
                Check.Equal(8, probe.updateDeltas.Count, "updates, part " + row.part);
                for (int i = 0; i < probe.fixedPerFrame.Count; ++i)
                {
                    Check.Equal(row.perFrame, probe.fixedPerFrame[i], "fixed updates in frame " + i + ", part " + row.part);
                    Check.Equal(step, probe.updateDeltas[i], "the delta time in frame " + i + ", part " + row.part);
                }
                Object.DestroyImmediate(probe.gameObject);
            }
            Stepper.fixedTimestep = 0f;
            Check.Equal(step, Stepper.fixedTimestep, "0 gives the fixed timestep back to the step");
        }

        [Case]
        static void RealTimeMovesWithoutAFrame()
        {
            Stepper.Step(1);
            float real = Time.realtimeSinceStartup;
            float game = Time.time;
            int frames = Time.frameCount;
            Check.That(Stepper.AdvanceRealTime(5.0), "real time moves");
            Check.Near(5.0, Time.realtimeSinceStartup - real, 1e-4, "real time after AdvanceRealTime(5)");
            Check.Equal(game, Time.time, "game time after AdvanceRealTime(5)");
            Check.Equal(frames, Time.frameCount, "no frame ran");
            // The stall is no frame's delta: the next frame still moves by the step.
            var probe = Make<FrameProbe>("After the stall");
            Stepper.Step(2);
            Check.Equal(game + 2 * step, Time.time, "game time two steps later");
            Check.Near(5.0 + 2 * step, Time.realtimeSinceStartup - real, 1e-4, "real time two steps later");
            foreach (float delta in probe.updateDeltas)
                Check.Equal(step, delta, "a delta time after the stall");
            Object.DestroyImmediate(probe.gameObject);
        }

        [Case]
        static void SteppingFromInsideAFrameIsRefused()
        {
            Stepper.TakeLog();
            var stepper = Make<SteppingFromUpdate>("Stepping from Update");
            int frames = Time.frameCount;
            float real = Time.realtimeSinceStartup;
            Check.That(Stepper.Step(2), "the outer steps run");
            Check.Equal(frames + 2, Time.frameCount, "only the outer frames ran");
            Check.Equal(2, stepper.updates, "updates");
            Check.Near(2 * step, Time.realtimeSinceStartup - real, 1e-4, "real time moved by the outer steps only");
            SteppedLogEntry[] log = Stepper.TakeLog();
            Check.Equal(2, Stepper.Count(log, "inner step False, real time False", LogType.Log),
                        "what Update got, as logged");
            Check.Equal(1, Stepper.Count(log, "frame 2", LogType.Warning), "the second frame's warning");
            Check.Equal(2, Stepper.Count(log,
                "Stepper: Step refused inside a frame; the stepper runs between frames only", LogType.Error),
                "the refused steps");
            Check.Equal(2, Stepper.Count(log,
                "Stepper: AdvanceRealTime refused inside a frame; the stepper runs between frames only", LogType.Error),
                "the refused real-time moves");
            Check.Equal(0, Stepper.TakeLog().Length, "a take empties the log");
            Object.DestroyImmediate(stepper.gameObject);
        }

        [Case]
        static void CoroutineWaitsEndInTheirPhases()
        {
            var routine = Make<WaitingRoutine>("Waiting");
            int first = Time.frameCount + 1;
            Stepper.Step(3);
            var expected = new List<string> {
                "start " + first, "fixed " + first, "late " + first,
                "next " + (first + 1), "late " + (first + 1), "end " + (first + 1),
                "late " + (first + 2) };
            Check.Equal(string.Join(", ", expected.ToArray()), string.Join(", ", routine.seen.ToArray()),
                        "the waits and late updates in order");
            Object.DestroyImmediate(routine.gameObject);
        }

        [Case]
        static void BadValuesAreRefused()
        {
            Stepper.TakeLog();
            Host.StartCapture();
            Check.That(!Stepper.Step(-1), "a negative frame count");
            Check.That(!Stepper.AdvanceRealTime(-1.0), "real time backwards");
            Check.That(!Stepper.AdvanceRealTime(double.NaN), "real time by NaN");
            Stepper.step = 0f;
            Stepper.step = float.PositiveInfinity;
            Stepper.fixedTimestep = -1f;
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.Equal(step, Stepper.step, "the step after refused values");
            Check.Equal(step, Stepper.fixedTimestep, "the fixed timestep after a refused value");
            Check.Equal(6, log.Split('\n').Length - 1, "each refusal logged: " + Check.Show(log));
            Check.That(Stepper.Step(0), "no frames is no error");
        }
    }
}
