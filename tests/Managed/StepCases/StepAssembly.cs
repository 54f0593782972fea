using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Steps
{
    // The crank assembly's bag, movers and layers: presses count only once both pieces are at their
    // marks, the bag empties at the 17th, its layers grow (and shrink again from the half-way point) and
    // stay behind under the receiving object when the assembly goes.
    public static class StepAssembly
    {
        sealed class Assembly
        {
            public GameObject root;
            public SqueezeBag bag;
            public LayerStacker stacker;
            public FirstMover first;
            public SecondMover second;
            public GameObject receiver;
            public HalvoEngine.Animation squeeze;
        }

        static Assembly Build(bool vertical, bool reverseAtHalf)
        {
            var made = new Assembly();
            made.root = KitchenKit.Make("Bag", Vector3.zero);
            KitchenKit.Quad(made.root, vertical ? new Vector2(1.0f, 4.0f) : new Vector2(4.0f, 1.0f));
            made.root.AddComponent<MeshStretcher>().stretchVertically = vertical;
            made.bag = made.root.AddComponent<SqueezeBag>();
            made.bag.reverseAtHalf = reverseAtHalf;
            GameObject stacker = KitchenKit.Make("Stacker", new Vector3(0.0f, 3.0f, 0.0f), made.root);
            made.stacker = stacker.AddComponent<LayerStacker>();
            made.stacker.layerPrefab = KitchenKit.Make("Layer", new Vector3(30.0f, 30.0f, 0.0f));
            KitchenKit.Make(GameNamesSteps.Shared.FirstMark, new Vector3(-1.0f, 1.5f, -0.2f), made.root);
            KitchenKit.Make(GameNamesSteps.Shared.SecondMark, new Vector3(1.0f, 1.5f, -0.2f), made.root);
            made.receiver = KitchenKit.Make(GameNamesSteps.Shared.LayerReceiver, new Vector3(0.0f, -4.0f, 0.0f));
            made.first = KitchenKit.Make(GameNamesSteps.Objects.FirstMover, new Vector3(-3.0f, -3.0f, -0.2f)).AddComponent<FirstMover>();
            GameObject second = KitchenKit.Pressable(GameNamesSteps.Objects.SecondMover, new Vector3(3.0f, -3.0f, -0.2f), new Vector2(1.0f, 1.0f));
            second.AddComponent<AudioSource>();
            made.squeeze = StepKit.Animated(second, "Squeeze");
            made.second = second.AddComponent<SecondMover>();
            made.second.pressClip = FloorKit.Clip("Press", 0.25f);
            Stepper.Step(1);
            return made;
        }

        static void Send(Assembly made)
        {
            made.first.MoveTo(made.root.transform.FindChild(GameNamesSteps.Shared.FirstMark).position);
            made.second.MoveTo(made.root.transform.FindChild(GameNamesSteps.Shared.SecondMark).position);
            made.second.MakeReady();
        }

        static void Press(Assembly made)
        {
            Vector2 at = KitchenKit.Pixel(made.second.transform.position);
            FloorKit.Down(at);
            FloorKit.Up(at);
        }

        [Case]
        static void PressesCountOnlyOnceBothPiecesHaveArrived()
        {
            StepKit.Clear();
            Assembly made = Build(false, false);
            Check.That(made.first.transform.parent == made.root.transform && made.second.transform.parent == made.root.transform,
                       "the bag took both pieces");
            Send(made);
            Check.That(!made.second.collider.enabled, "no presses during the second piece's move");
            Check.That(made.second.bag == made.bag && made.second.partner == made.first, "the second piece found its bag and partner");
            Press(made);
            Check.Equal(1.0f, made.bag.extent, "a press during its own move does nothing");
            Stepper.Step(66);
            Check.That(made.second.collider.enabled && !made.first.HasArrived(), "the second piece takes presses, the first still moves");
            Press(made);
            Check.Equal(1.0f, made.bag.extent, "before the first piece arrives a press does nothing");
            Check.Equal(0, made.stacker.transform.childCount, "no layer");
            Check.That(!made.squeeze.isPlaying, "no squeeze played");
            Stepper.Step(30);
            Check.That(made.first.HasArrived(), "the first piece arrived after 1.5 s");
            Press(made);
            Check.That(made.bag.extent < 1.0f, "now a press squeezes");
            Check.Equal(1, made.stacker.transform.childCount, "and stacks a layer");
            Check.That(made.squeeze.isPlaying, "the piece's squeeze plays");
            StepKit.Done();
        }

        [Case]
        static void TheBagEmptiesAtTheSeventeenthPressAndLeavesItsLayers()
        {
            var rows = new[] {
                new { vertical = false, reverse = false },
                new { vertical = true, reverse = true },
            };
            foreach (var row in rows)
            {
                string label = (row.vertical ? "vertical" : "across") + (row.reverse ? ", reversed: " : ": ");
                StepKit.Clear();
                Assembly made = Build(row.vertical, row.reverse);
                Send(made);
                Stepper.Step(100);
                var expected = new List<float>();
                int index = 0;
                for (int press = 1; press <= 17; ++press)
                {
                    Vector3 before = made.second.transform.localPosition;
                    index += row.reverse && press > 10 ? -1 : 1;
                    expected.Add(Mathf.Min(0.35f + index * 0.05f, 1.0f));
                    if (press == 17)
                        FloorKit.TakeLog();
                    Press(made);
                    if (press == 17)
                    {
                        string log = FloorKit.TakeLog();
                        Check.Equal(0, FloorKit.Count(log, "Exception"), label + "the emptying squeeze throws nothing");
                        Check.That(log.Contains(GameNamesSteps.Logs.BagEmpty), label + "the empty bag's log line");
                    }
                    if (press == 9)
                        Check.That(!made.stacker.reverse, label + "not yet half-way at the 9th");
                    if (press == 10)
                        Check.Equal(row.reverse, made.stacker.reverse, label + "half-way at the 10th");
                    if (press == 16)
                    {
                        Check.That(made.bag != null && made.bag.extent > made.bag.emptyExtent, label + "not empty at the 16th");
                        Vector3 after = made.second.transform.localPosition;
                        Check.That(row.vertical ? after.y > before.y : after.x < before.x, label + "the pieces move with the bag's edge: " + before + " to " + after);
                    }
                }
                Check.That(made.root == null, label + "the assembly is gone at the 17th");
                Check.That(made.first == null && made.second == null, label + "both pieces with it");
                Check.That(made.stacker != null && made.stacker.transform.parent == made.receiver.transform, label + "the layers stay under the receiver");
                List<float> scales = StepKit.Scales(made.stacker.transform);
                Check.Equal(17, scales.Count, label + "one layer per press, the 17th's too");
                Check.Near(0.40, scales[0], 1e-4, label + "the first layer's scale");
                bool matches = scales.Count == expected.Count;
                for (int i = 0; matches && i < scales.Count; ++i)
                    matches = Mathf.Abs(scales[i] - expected[i]) < 1e-4f;
                Check.That(matches, label + "scales " + string.Join(", ", scales.ConvertAll(s => s.ToString("0.00")).ToArray()));
                if (!row.reverse)
                    Check.Near(1.0, scales[12], 1e-4, label + "the cap at index 13");
                // Layers step to -x, or to +y when the bag stands.
                bool stepped = true;
                for (int i = 1; i < 17; ++i)
                {
                    Vector3 a = made.stacker.transform.GetChild(i - 1).localPosition;
                    Vector3 b = made.stacker.transform.GetChild(i).localPosition;
                    stepped &= row.vertical ? b.y > a.y : b.x < a.x;
                }
                Check.That(stepped, label + "each layer next to the last");

                StepKit.Done();
            }
        }
    }
}
