using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Steps
{
    // The first step over a slot sequence: the gate floats away, the slots fill strictly in index order, the
    // crank sleeps until the sequence's turn has ended, and the activity waits for the sequence itself to go.
    public static class StepSlots
    {
        // The handle 4 to the right of its pivot while the assembly lies, 4 above once it stands: on the
        // screen both ways; the slots clear of the bowls.
        static readonly Vector3 AssemblyAt = new Vector3(-1.0f, 0.5f, 0.0f);

        static int Frames(float seconds)
        {
            return (int)System.Math.Ceiling(seconds / Stepper.step);
        }

        [Case]
        static void TheFirstStepFillsTheSlotsBeforeItsCrank()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(1);
            StepCrankActivity activity = scene.SlotActivity(AssemblyAt, 2, 0, 1);
            scene.Begin();
            Stepper.Step(1);
            GameObject copy = activity.crank;
            // Copies of the sleeping template wake here.
            copy.SetActive(true);
            Stepper.Step(1);
            SlotSequence sequence = copy.GetComponent<SlotSequence>();
            Check.That(sequence != null && copy.transform.parent == activity.transform, "the sequence's copy under the activity");
            DragRotator crank = copy.GetComponentInChildren<DragRotator>();
            LayerStacker stacker = copy.GetComponentInChildren<LayerStacker>();
            Transform final = sequence.finalPiece;
            Check.Equal(1, activity.state, "the activity waits for the crank");
            Check.Equal(SlotSequence.WaitingForGate, sequence.state, "the slots wait for the gate");
            Check.That(!crank.enabled && !stacker.enabled, "crank and stacker asleep");
            var byIndex = new FillSlot[3];
            foreach (FillSlot slot in sequence.slots)
                byIndex[slot.index] = slot;

            // Asleep, the crank is inert: a press held on its handle turns nothing.
            GameObject pivot = GameObject.Find(GameNamesSteps.Shared.CrankPivot);
            Quaternion still = pivot.transform.localRotation;
            Vector3 handleAt = crank.transform.position;
            Vector2 handle = StepSceneFixture.Pixel(handleAt);
            SceneFinger.Down(handle);
            for (int i = 0; i < 60; ++i)
                SceneFinger.Hold(handle);
            SceneFinger.Up(handle);
            Check.That(!crank.dragging && crank.progress == DragRotator.StartProgress, "no drag, no progress while asleep");
            Check.That(Vector3.Distance(handleAt, crank.transform.position) < 1e-4f && Quaternion.Angle(still, pivot.transform.localRotation) < 0.01f,
                       "the handle and pivot stay");

            // The gate, pressed, floats away for a second; only then does the first slot show.
            KitchenKit.Tap(sequence.gatePiece.position);
            Check.That(sequence.gatePiece != null && sequence.state == SlotSequence.WaitingForGate, "the slots wait while the gate floats");
            Stepper.Step(Frames(1.05f));
            Check.That(sequence.IsGateGone() && sequence.state == SlotSequence.WaitingForFill, "the gate gone, a slot shown");

            for (int index = 0; index < 3; ++index)
            {
                for (int other = index; other < 3; ++other)
                    Check.Equal(other == index, byIndex[other].collider.enabled && byIndex[other].renderer.enabled,
                                "at slot " + index + ": slot " + other + (other == index ? " shown" : " hidden"));
                if (index + 1 < 3)
                {
                    KitchenKit.Tap(byIndex[index + 1].transform.position);
                    Check.That(!byIndex[index + 1].filled, "slot " + (index + 1) + " cannot be pressed before its turn");
                }
                FillSlot shown = byIndex[index];
                Vector2 at = StepSceneFixture.Pixel(shown.transform.position);
                SceneFinger.Down(at);
                if (index < 2)
                {
                    Check.That(shown.filled, "slot " + index + " filled by its press");
                    SceneFinger.Up(at);
                    Stepper.Step(1);
                    continue;
                }
                Check.Equal(SlotSequence.WaitingForFinal, sequence.state, "all filled in the frame of the last fill");
                SceneFinger.Up(at);
            }
            Check.That(byIndex[0] == null && byIndex[1] == null && byIndex[2] == null, "the slots removed");

            // The quarter turn takes a second; the crank and stacker wake at its end, the assembly upright.
            Stepper.Step(Frames(0.9f));
            Check.That(!crank.enabled && !stacker.enabled && !sequence.completed, "still asleep 0.9 s into the turn");
            Stepper.Step(Frames(0.2f));
            Check.That(crank.enabled && stacker.enabled && sequence.IsCompleted(), "awake after the turn");
            Check.Near(0.0, Mathf.DeltaAngle(0.0f, final.eulerAngles.z), 0.5, "the assembly stands upright");
            Check.Equal(1, activity.state, "the activity still waits for the crank");

            handle = StepSceneFixture.Pixel(crank.transform.position);
            SceneFinger.Down(handle);
            for (int i = 0; i < 400 && activity.state == 1; ++i)
                SceneFinger.Hold(handle);
            SceneFinger.Up(handle);
            Check.That(crank.done && activity.state == 2, "cranked: the pieces sent to the assembly's marks");
            Stepper.Step(100);
            SecondMover second = Object.FindObjectOfType(typeof(SecondMover)) as SecondMover;
            FloorKit.TakeLog();
            for (int press = 1; press <= 17; ++press)
            {
                Vector2 at = StepSceneFixture.Pixel(second.transform.position);
                SceneFinger.Down(at);
                if (press == 17)
                {
                    // The bag took its assembly; the sequence goes a frame later, and the activity waits for it.
                    Check.That(final == null && copy != null, "the assembly gone, the sequence still there");
                    Check.Equal(2, activity.state, "the activity waits for the sequence");
                }
                SceneFinger.Up(at);
            }
            Check.That(copy == null, "the sequence went with its final piece");
            Check.That(!activity.IsDone() && scene.controller.Step == 1, "the activity not yet on");
            Stepper.Step(1);
            Check.That(activity.IsGone() && activity.IsDone(), "the activity done");
            Check.Equal(1, StepKit.Sounds(FloorKit.TakeLog(), 15), "the burst");
            Check.Equal(2, scene.controller.Step, "the scene goes on to tapping");
            Check.Equal(17, GameObject.Find(GameNamesSteps.Shared.LayerReceiver).transform.GetChild(0).childCount, "the layers kept");
            StepKit.Done();
        }

        // Presses reach a sleeping crank too: one held across its waking starts no drag, so the woken crank
        // turns only from a press of its own.
        [Case]
        static void APressOnTheSleepingCrankStartsNoDrag()
        {
            StepKit.Clear();
            DragRotator crank = StepKit.Crank(new Vector3(0.0f, -2.0f, 0.0f));
            crank.enabled = false;
            Stepper.Step(1);
            Vector2 handle = StepSceneFixture.Pixel(crank.transform.position);
            SceneFinger.Down(handle);
            SceneFinger.Hold(handle);
            crank.enabled = true;
            for (int i = 0; i < 30; ++i)
                SceneFinger.Hold(handle);
            Check.That(!crank.dragging && crank.progress == DragRotator.StartProgress, "the press before the waking starts nothing");
            SceneFinger.Up(handle);
            SceneFinger.Down(handle);
            for (int i = 0; i < 30; ++i)
                SceneFinger.Hold(handle);
            Check.That(crank.dragging && crank.progress > DragRotator.StartProgress, "a press of its own turns it");
            SceneFinger.Up(handle);
            StepKit.Done();
        }
    }
}
