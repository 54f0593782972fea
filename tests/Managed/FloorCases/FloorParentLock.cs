using System;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // Counts the gate's success message on the requester.
    public class GateRequester : MonoBehaviour
    {
        public int passes;

        public void OnGatePassed()
        {
            ++passes;
        }
    }

    // The parents-only gate: a tap target, a cancel target and the prompt, over a backdrop collider of the
    // gate's own; taps are real touches through the dispatcher.
    public static class FloorParentLock
    {
        sealed class Gate
        {
            public ParentLock lockScript;
            public GameObject tap;
            public GameObject cancel;
            public GameObject backdrop;
            public TextMesh2D[] prompts;
            public ParticleEmitter emitter;
            public AudioSource sound;
        }

        static Gate MakeGate()
        {
            FloorKit.MakeCamera();
            GameObject holder = FloorKit.Make("ParentLock");
            holder.SetActive(false);
            // The gate's own collider lies behind its targets: a press on it is none of theirs.
            holder.AddComponent<BoxCollider>().size = new Vector3(8F, 8F, 0.2F);
            holder.transform.position = new Vector3(0F, 0F, 1F);
            holder.AddComponent<InputDispatcher>();
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            ParticleHost.SetEmission(emitter, 5F, 5F);
            var gate = new Gate();
            gate.emitter = emitter;
            gate.tap = ExtrasKit.Target(GameNamesFloorExtras.Children.LockTap, holder, new Vector3(0F, 0F, 0F), 2F);
            gate.cancel = ExtrasKit.Target(GameNamesFloorExtras.Children.LockCancel, holder, new Vector3(3F, 3F, 0F));
            gate.backdrop = holder;
            GameObject prompt = ExtrasKit.Child(holder, GameNamesFloorExtras.Children.LockPrompt, new Vector3(0F, 2F, 0F));
            GameObject line = ExtrasKit.Child(prompt, "Line", Vector3.zero);
            GameObject shadow = ExtrasKit.Child(line, "Shadow", Vector3.zero);
            gate.prompts = new[] { line.AddComponent<TextMesh2D>(), shadow.AddComponent<TextMesh2D>() };
            GameObject tapSound = ExtrasKit.Child(holder, GameNamesFloorExtras.Children.LockTapSound, Vector3.zero);
            gate.sound = tapSound.AddComponent<AudioSource>();
            gate.sound.clip = SceneClips.Clip("tap", 5F);
            gate.lockScript = holder.AddComponent<ParentLock>();
            holder.SetActive(true);
            Stepper.Step(1);
            return gate;
        }

        static GateRequester MakeRequester(string name)
        {
            return FloorKit.Make(name).AddComponent<GateRequester>();
        }

        static bool AllColliders(Gate gate, bool on)
        {
            foreach (Collider each in gate.backdrop.GetComponentsInChildren<Collider>())
                if (each.enabled != on)
                    return false;
            return true;
        }

        // Opened with a known answer: the drawn one is random, the count is what the rules read.
        static void OpenFor(Gate gate, GateRequester requester, int required)
        {
            gate.lockScript.Open(requester.gameObject);
            gate.lockScript.requiredTaps = required;
            ExtrasKit.StepFor(0.4F);
        }

        [Case]
        static void StartsHiddenAndShowsOnOpen()
        {
            FloorKit.Clear();
            Gate gate = MakeGate();
            ParentLock parentLock = gate.lockScript;
            Check.Equal(2.5F, parentLock.giveUpDelay, "give-up delay");
            Check.Equal(1.0F, parentLock.confirmDelay, "confirm delay");
            Check.That(!parentLock.isOpen && AllColliders(gate, false), "hidden, colliders off");
            Check.Equal(Vector3.zero, parentLock.transform.localScale, "scaled to nothing");
            Check.That(parentLock.tapTarget == gate.tap.transform && parentLock.cancelTarget == gate.cancel.transform, "targets found");
            Check.That(parentLock.tapSound == gate.sound && parentLock.tapParticles == gate.emitter, "sound and particles found");
            ExtrasKit.Tap(gate.tap);
            Check.Equal(0, parentLock.tapCount, "a hidden gate hears no tap");

            parentLock.Open(MakeRequester("Asker").gameObject);
            Check.That(parentLock.isOpen && parentLock.resultPending && AllColliders(gate, true), "open, colliders on");
            int required = parentLock.requiredTaps;
            Check.That(Enum.IsDefined(typeof(ParentLock.TapNumberName), required), "a member's value drawn: " + required);
            ExtrasKit.StepFor(0.4F);
            Check.Near(1.0, parentLock.transform.localScale.x, 1e-4, "scaled in");
            FloorKit.Clear();
        }

        // Taps on the target, then a wait without taps; three taps are required.
        [Case]
        static void TheAnswerIsTheCountThenAPause()
        {
            var rows = new[]
            {
                new { taps = 3, wait = 1.2F, passes = 1, open = true, logged = "" },
                new { taps = 4, wait = 0F, passes = 0, open = false, logged = "" },
                new { taps = 2, wait = 2.7F, passes = 0, open = false, logged = GameNamesFloorExtras.Logs.LockTimedOut },
                new { taps = 1, wait = 2.4F, passes = 0, open = true, logged = "" },
                new { taps = 0, wait = 30F, passes = 0, open = true, logged = "" },
            };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                Gate gate = MakeGate();
                ParentLock parentLock = gate.lockScript;
                GateRequester requester = MakeRequester("Asker");
                OpenFor(gate, requester, 3);
                string name = row.taps + " taps, " + row.wait + " s: ";
                int particles = 0;
                for (int i = 1; i <= row.taps; ++i)
                {
                    ExtrasKit.Tap(gate.tap);
                    if (i <= 3)
                    {
                        Check.Equal(i, ExtrasKit.OneShots(gate.sound.gameObject), name + "a sound for tap " + i);
                        Check.That(ParticleHost.Count(gate.emitter) > particles, name + "a burst for tap " + i);
                        particles = ParticleHost.Count(gate.emitter);
                    }
                }
                if (row.taps > 3)
                {
                    Check.That(!parentLock.isOpen && AllColliders(gate, false), name + "closed at the tap past the count");
                    Check.Equal(3, ExtrasKit.OneShots(gate.sound.gameObject), name + "no sound for it");
                    Check.Equal(particles, ParticleHost.Count(gate.emitter), name + "no burst for it");
                }
                FloorKit.TakeLog();
                ExtrasKit.StepFor(row.wait);
                string log = FloorKit.TakeLog();
                Check.Equal(row.passes, requester.passes, name + "passes");
                Check.Equal(row.open, parentLock.isOpen, name + "open");
                if (row.logged != "")
                    Check.Equal(1, FloorKit.Count(log, row.logged), name + "logged");
                else
                    Check.Equal(0, FloorKit.Count(log, GameNamesFloorExtras.Logs.LockTimedOut), name + "no time-out");
                if (row.passes > 0)
                {
                    Check.That(!parentLock.resultPending && AllColliders(gate, false), name + "passed: no result owed, colliders off");
                    Check.Near(1.0, parentLock.transform.localScale.x, 1e-4, name + "still shown");
                    ExtrasKit.StepFor(3F);
                    Check.Equal(1, requester.passes, name + "once only");
                }
                if (!row.open)
                {
                    ExtrasKit.StepFor(0.4F);
                    Check.Equal(Vector3.zero, parentLock.transform.localScale, name + "scaled out");
                }
            }
            FloorKit.Clear();
        }

        // The success comes on the first frame more than 1.0 s after the last tap, the give-up on the first
        // more than 2.5 s after it.
        [Case]
        static void ThePausesAreStrict()
        {
            var rows = new[] { new { taps = 3, limit = 1.0F }, new { taps = 2, limit = 2.5F } };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                Gate gate = MakeGate();
                ParentLock parentLock = gate.lockScript;
                GateRequester requester = MakeRequester("Asker");
                OpenFor(gate, requester, 3);
                for (int i = 0; i < row.taps; ++i)
                    ExtrasKit.Tap(gate.tap);
                float last = parentLock.lastTapTime;
                while (parentLock.isOpen && requester.passes == 0 && Time.time - last < 4F)
                {
                    Stepper.Step(1);
                    bool past = Time.time - last > row.limit;
                    bool ended = !parentLock.isOpen || requester.passes > 0;
                    Check.Equal(past, ended, row.taps + " taps: ends exactly when more than " + row.limit + " s passed, at " +
                                (Time.time - last));
                    if (past)
                        break;
                }
                Check.That(!parentLock.isOpen || requester.passes == 1, row.taps + " taps: ended");
            }
            FloorKit.Clear();
        }

        [Case]
        static void CancelClosesAndTheBackdropDoesNothing()
        {
            FloorKit.Clear();
            Gate gate = MakeGate();
            ParentLock parentLock = gate.lockScript;
            GateRequester requester = MakeRequester("Asker");
            OpenFor(gate, requester, 3);
            ExtrasKit.Tap(gate.tap);
            // Left of the tap target, inside the backdrop.
            Vector2 beside = SceneFinger.PixelOf(new Vector3(-3F, -3F, 0F));
            SceneFinger.Down(beside);
            SceneFinger.Up(beside);
            Check.That(parentLock.isOpen && parentLock.tapCount == 1, "the backdrop is no target");
            ExtrasKit.Tap(gate.cancel);
            Check.That(!parentLock.isOpen && AllColliders(gate, false), "cancel closes");
            Check.That(parentLock.resultPending, "no message, the result still owed");
            ExtrasKit.StepFor(3F);
            Check.Equal(0, requester.passes, "nothing passed");

            // Opened again: a new question, counting from nothing, for the new requester.
            GateRequester second = MakeRequester("Second");
            OpenFor(gate, second, 2);
            Check.Equal(0, parentLock.tapCount, "count from nothing");
            ExtrasKit.Tap(gate.tap);
            ExtrasKit.Tap(gate.tap);
            ExtrasKit.StepFor(1.2F);
            Check.Equal(1, second.passes, "the second requester passes");
            Check.Equal(0, requester.passes, "the first hears nothing");
            FloorKit.Clear();
        }

        [Case]
        static void OpenWhileOpenReplacesOnlyTheRequester()
        {
            FloorKit.Clear();
            Gate gate = MakeGate();
            ParentLock parentLock = gate.lockScript;
            GateRequester first = MakeRequester("First");
            OpenFor(gate, first, 3);
            string prompt = gate.prompts[0].text;
            ExtrasKit.Tap(gate.tap);
            ExtrasKit.Tap(gate.tap);
            float last = parentLock.lastTapTime;
            GateRequester second = MakeRequester("Second");
            parentLock.Open(second.gameObject);
            Check.That(parentLock.requester == second.gameObject, "the requester replaced");
            Check.Equal(3, parentLock.requiredTaps, "the question kept");
            Check.Equal(prompt, gate.prompts[0].text, "the prompt kept");
            Check.Equal(2, parentLock.tapCount, "the count kept");
            Check.Equal(last, parentLock.lastTapTime, "the timing kept");
            ExtrasKit.Tap(gate.tap);
            ExtrasKit.StepFor(1.2F);
            Check.Equal(1, second.passes, "the new requester passes");
            Check.Equal(0, first.passes, "the old one does not");
            FloorKit.Clear();
        }

        // Every text mesh under the prompt shows the drawn member's text, else its name in upper case.
        [Case]
        static void ThePromptFallsBackToTheUpperCaseName()
        {
            var rows = new[] { new { table = false }, new { table = true } };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                if (row.table)
                {
                    string texts = "";
                    foreach (string member in Enum.GetNames(typeof(ParentLock.TapNumberName)))
                        texts += (texts == "" ? "" : ",") + member.ToLowerInvariant() + ",tap " + member.ToLowerInvariant();
                    FloorCaseHost.AddTextResource(LocalizationManager.LanguagePath(SystemLanguage.English), texts);
                    LocalizationManager.LoadTable(SystemLanguage.English);
                }
                Gate gate = MakeGate();
                var seen = new System.Collections.Generic.HashSet<int>();
                for (int draw = 0; draw < 40; ++draw)
                {
                    gate.lockScript.Open(MakeRequester("Asker").gameObject);
                    int required = gate.lockScript.requiredTaps;
                    seen.Add(required);
                    string member = Enum.GetName(typeof(ParentLock.TapNumberName), required);
                    string expected = row.table ? "tap " + member.ToLowerInvariant() : member.ToUpperInvariant();
                    foreach (TextMesh2D prompt in gate.prompts)
                        Check.Equal(expected, prompt.text, (row.table ? "table" : "fallback") + ": the prompt for " + required);
                    ExtrasKit.Tap(gate.cancel);
                }
                Check.Equal(Enum.GetValues(typeof(ParentLock.TapNumberName)).Length, seen.Count, "every answer drawn over 40 openings");
            }
            FloorKit.Clear();
        }

        // The parents' button opens the gate for itself; passing it starts the transition to the parents'
        // scene, which the loader takes without the overlay.
        [Case]
        static void APassLoadsTheParentsSceneWithoutOverlay()
        {
            FloorKit.Clear();
            Gate gate = MakeGate();
            GameObject button = ExtrasKit.Target("ParentsButton", null, new Vector3(-3F, 4F, -1F));
            var parents = button.AddComponent<ParentsButton>();
            Stepper.Step(1);
            Check.That(parents.parentLock == gate.lockScript, "the gate found");
            ExtrasKit.Tap(button);
            Check.That(gate.lockScript.isOpen && gate.lockScript.requester == button, "open for the button");
            int required = gate.lockScript.requiredTaps;
            ExtrasKit.StepFor(0.4F);
            SceneLoader.NextScene = "";
            FloorKit.TakeLog();
            for (int i = 0; i < required; ++i)
                ExtrasKit.Tap(gate.tap);
            ExtrasKit.StepFor(1.2F);
            string log = FloorKit.TakeLog();
            Check.Equal(GameNames.Scenes.Parents, SceneLoader.NextScene, "the parents' scene is next");
            Check.Equal(1, FloorKit.Count(log, "Level '" + GameNames.Scenes.Loader + "'"), "the loader scene requested once");
            Check.Equal(1, FloorKit.Count(log, GameNamesFloorExtras.Logs.LockPassed), "the pass logged");
            Check.That(!SceneLoader.NeedsOverlay(SceneLoader.NextScene), "no overlay for it");
            FloorKit.Clear();
        }
    }
}
