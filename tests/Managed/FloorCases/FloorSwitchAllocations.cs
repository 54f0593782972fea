using System;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The floor's switches of what lies under an object (a bubble shown, the panel button's parts, a seated
    // customer's pose) search afresh each time into one list shared by every object of their kind: a part
    // added since the last switch is switched too, a destroyed one is gone, one switched off in the hierarchy
    // is left, another object's switch leaves this one's parts; and once the list has grown a switch
    // allocates nothing.
    public static class FloorSwitchAllocations
    {
        // A part under an object: put in a state, and whether it shows one (the pose's "on" is its first
        // animation, "off" the other).
        sealed class Part
        {
            public Action<bool> set;
            public Func<bool, bool> shows;
        }

        static Part RendererPart(GameObject parent)
        {
            var shown = ExtrasKit.Child(parent, "Part", Vector3.zero).AddComponent<MeshRenderer>();
            return new Part { set = on => shown.enabled = on, shows = on => shown.enabled == on };
        }

        static Part PanelPart(GameObject parent)
        {
            GameObject part = ExtrasKit.Child(parent, "Part", Vector3.zero);
            var shown = part.AddComponent<MeshRenderer>();
            var hit = part.AddComponent<BoxCollider>();
            return new Part
            {
                set = on => { shown.enabled = on; hit.enabled = on; },
                shows = on => shown.enabled == on && hit.enabled == on,
            };
        }

        static Part PosePart(GameObject parent)
        {
            FixtureControl sprite = ExtrasKit.Sprite(ExtrasKit.Child(parent, "Part", Vector3.zero),
                                                     ExtrasKit.Frames("Pose", 3), ExtrasKit.Frames("Other", 3));
            return new Part
            {
                set = on => sprite.PlayAnimation(on ? 0 : 1),
                shows = on => sprite.CurrentAnimation == sprite.animations[on ? 0 : 1],
            };
        }

        static Action<bool> Switch(string kind, GameObject under)
        {
            if (kind == "order bubble")
            {
                OrderBubble bubble = under.AddComponent<OrderBubble>();
                return on => { if (on) bubble.Show(); else bubble.Hide(); };
            }
            if (kind == "panel button")
            {
                PanelOpenButton button = under.AddComponent<PanelOpenButton>();
                return on => { if (on) button.ShowAll(); else button.HideAll(); };
            }
            GastrovellClientBehaviour customer = under.AddComponent<GastrovellClientBehaviour>();
            return on => { if (on) customer.PlayPose(); };
        }

        [Case]
        static void SwitchesSearchAfreshAndAllocateNothing()
        {
            var rows = new[]
            {
                new { name = "order bubble", part = (Func<GameObject, Part>)RendererPart },
                new { name = "panel button", part = (Func<GameObject, Part>)PanelPart },
                new { name = "seated pose", part = (Func<GameObject, Part>)PosePart },
            };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                bool pose = row.name == "seated pose";
                GameObject under = FloorKit.Make("Switched");
                under.SetActive(false);
                GameObject parent = pose ? ExtrasKit.Child(under, GameNamesFloorCore.Children.PoseHolder, Vector3.zero) : under;
                Action<bool> turn = Switch(row.name, under);
                GameObject neighbour = FloorKit.Make("Neighbour");
                Part neighbourPart = row.part(pose ? ExtrasKit.Child(neighbour, GameNamesFloorCore.Children.PoseHolder, Vector3.zero) : neighbour);
                Action<bool> turnNeighbour = Switch(row.name, neighbour);
                // The pose only plays: its parts are put on their other animation before each pose.
                bool[] states = pose ? new[] { true } : new[] { false, true };
                Part kept = row.part(parent);
                GameObject doomed = ExtrasKit.Child(parent, "Doomed", Vector3.zero);
                Part doomedPart = row.part(doomed);
                under.SetActive(true);
                Stepper.Step(1);
                foreach (bool on in states)
                {
                    kept.set(!on);
                    doomedPart.set(!on);
                    turn(on);
                    Check.That(kept.shows(on) && doomedPart.shows(on), row.name + ": both parts " + on);
                }
                HalvoEngine.Object.DestroyImmediate(doomed);
                Part added = row.part(parent);
                GameObject offHolder = ExtrasKit.Child(parent, "Off", Vector3.zero);
                Part off = row.part(offHolder);
                foreach (bool on in states)
                {
                    kept.set(!on);
                    added.set(!on);
                    off.set(!on);
                    offHolder.SetActive(false);
                    turn(on);
                    Check.That(kept.shows(on) && added.shows(on), row.name + ": the kept and the added part " + on);
                    Check.That(off.shows(!on), row.name + ": the part switched off is left " + !on);
                    offHolder.SetActive(true);
                }
                // The neighbour's switch reaches its own part alone.
                kept.set(false);
                neighbourPart.set(false);
                turnNeighbour(true);
                Check.That(neighbourPart.shows(true) && kept.shows(false), row.name + ": another object's switch leaves these parts");

                long before = GC.GetAllocatedBytesForCurrentThread();
                for (int i = 0; i < 50; ++i)
                    turn(pose || i % 2 == 0);
                Check.Equal(0L, GC.GetAllocatedBytesForCurrentThread() - before, row.name + ": bytes over 50 switches");
            }
            FloorKit.Clear();
        }
    }
}
