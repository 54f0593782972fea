using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;

namespace HalvoCases.TwoPhase
{
    // Phase two's dragged items: the carried items with their holder, and the scatter tool.
    public static class TwoPhaseCarrying
    {
        struct Release
        {
            public Vector3 offset;
            public bool delivered;
            public string label;
        }

        [Case]
        static void ACarriedItemIsDeliveredOnlyStrictlyWithinReach()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            fixture.ShowPhaseTwo();
            Release[] releases = {
                new Release { offset = new Vector3(3.6F, 3.6F, 0F), delivered = false, label = "5.09 away" },
                new Release { offset = new Vector3(-3.5F, 3.5F, 0F), delivered = true, label = "4.95 away" },
                new Release { offset = new Vector3(0F, 4.2F, 0F), delivered = true, label = "4.2 away" },
            };
            Transform area = fixture.holder.area;
            float reach = area.collider.bounds.extents.magnitude;
            Vector3 untouched = fixture.items[5].transform.position;
            for (int i = 0; i < releases.Length; ++i)
            {
                CarriedItem item = fixture.items[i];
                Vector3 to = TwoPhaseFixture.TargetAt + releases[i].offset;
                TwoPhaseKit.Drag(item.gameObject, to);
                string log = FloorKit.TakeLog();
                Check.Equal(releases[i].delivered ? 1 : 0, TwoPhaseKit.Sounds(log, 15), releases[i].label + ": the delivery's sound");
                Check.Equal(!releases[i].delivered, item.collider.enabled, releases[i].label + ": its collider");
                if (releases[i].delivered)
                {
                    Check.That(TwoPhaseKit.Planar(item.transform.position, to) < 0.02F, releases[i].label + ": stays where released");
                    Check.That(item.transform.parent == fixture.root.transform, releases[i].label + ": three levels up");
                }
                else
                {
                    Check.That(item.transform.parent == fixture.holder.transform, releases[i].label + ": back in the holder");
                    Check.Equal(area.position.z, item.transform.position.z, releases[i].label + ": at the area's depth");
                    Check.That(TwoPhaseKit.Planar(item.transform.position, fixture.holder.transform.position) <= reach,
                               releases[i].label + ": within the area's reach");
                }
                Check.That(!item.dragging && !item.pressed, releases[i].label + ": let go");
            }
            Check.Equal(2, fixture.controller.delivered, "two delivered");
            Check.That(fixture.items[5].transform.position == untouched, "an item never pressed stays through every release");
            // A delivered item is not pressed again: a release leaves it.
            Vector3 delivered = fixture.items[1].transform.position;
            TwoPhaseKit.TapNothing();
            Check.That(fixture.items[1].transform.position == delivered, "a delivered item stays");
            TwoPhaseFixture.CleanUp();
        }

        // A sweep over the target: rows 0.3 apart, 0.3 a frame.
        static List<Vector3> Sweep()
        {
            var path = new List<Vector3>();
            Vector3 c = TwoPhaseFixture.TargetAt;
            bool right = true;
            for (float y = -3.6F; y <= 3.6F; y += 0.3F)
            {
                for (float x = -3.6F; x <= 3.6F; x += 0.3F)
                    path.Add(c + new Vector3(right ? x : -x, y, 0F));
                right = !right;
            }
            return path;
        }

        [Case]
        static void TheScatterToolLeavesSpacedCopiesUpToItsFifty_First()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            fixture.ShowPhaseTwo();
            ScatterTool tool = fixture.tool;
            Vector3 start = tool.transform.position;
            SceneFinger.Down(TwoPhaseKit.Pixel(start));
            Check.That(tool.dragging && tool.detached, "taken");
            Check.That(tool.transform.parent == fixture.root.transform, "from the cook's hand to the cook's parent");
            Check.Equal(1, TwoPhaseKit.Sounds(FloorKit.TakeLog(), 1), "the cook holds its idle");
            int fullAt = -1;
            int frame = 0;
            int previous = 0;
            bool clipAtFull = false;
            // On over the target for 40 frames after it is full, then let go while its move still runs.
            foreach (Vector3 point in Sweep())
            {
                if (fullAt > 0 && frame >= fullAt + 40)
                    break;
                SceneFinger.Move(TwoPhaseKit.Pixel(point));
                ++frame;
                int count = tool.copies.Count;
                Check.That(count - previous <= 1, "one copy a frame at most");
                if (count > previous && !tool.done)
                    Check.That(tool.audio.isPlaying && tool.audio.clip == tool.scatterClip, "the scatter clip plays while it scatters");
                if (tool.done && fullAt < 0)
                {
                    fullAt = frame;
                    clipAtFull = fixture.helper.IsPlaying(GameNamesFoundations.Clips.FirstClip);
                }
                previous = count;
            }
            Check.That(fullAt > 0, "full within the sweep");
            Check.Equal(51, tool.copies.Count, "51 copies, none after");
            Check.That(!tool.audio.isPlaying, "silent once full");
            Check.That(clipAtFull, "every first clip as it fills");
            for (int i = 0; i < tool.copies.Count; ++i)
            {
                Vector3 a = tool.copies[i].transform.position;
                Check.That(TwoPhaseKit.Planar(a, TwoPhaseFixture.TargetAt) < 4.0F + 0.02F, "copy " + i + " over the target");
                Check.Equal(ScatterTool.CopyDepth, a.z, "copy " + i + " at its depth");
                Check.That(Quaternion.Angle(tool.copies[i].transform.rotation, Quaternion.identity) < 0.01F, "copy " + i + " unrotated");
                for (int j = 0; j < i; ++j)
                    Check.That(TwoPhaseKit.Planar(a, tool.copies[j].transform.position) >= 0.5F - 1e-4F, "copies " + j + " and " + i + " 0.5 apart");
            }
            Check.Near(120.0, tool.transform.eulerAngles.z, 0.01, "turned as it was taken");
            SceneFinger.Up(TwoPhaseKit.Pixel(TwoPhaseFixture.TargetAt));
            Check.That(!tool.dragging, "let go");
            TwoPhaseKit.Steps(2 * 64);
            Check.That(Vector3.Distance(tool.transform.position, TwoPhaseFixture.ToolEnd) < 0.001F, "gone to its end point");
            Check.Equal(0, fixture.controller.delivered, "no delivery");
            Check.Null(SceneLoader.NextScene, "a full tool does not end the scene");
            TwoPhaseFixture.CleanUp();
        }

        // The spacing reads the object that stands in each place of the copies now: a copy replaced by one
        // further off no longer keeps a copy from its spot, and the new one keeps copies from its own.
        [Case]
        static void AReplacedCopyIsSpacedByTheObjectNowInItsPlace()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            fixture.ShowPhaseTwo();
            ScatterTool tool = fixture.tool;
            Vector3 target = TwoPhaseFixture.TargetAt;
            SceneFinger.Down(TwoPhaseKit.Pixel(tool.transform.position));
            SceneFinger.Move(TwoPhaseKit.Pixel(target));
            Check.Equal(1, tool.copies.Count, "a copy over the target");
            Vector3 first = tool.copies[0].transform.position;
            SceneFinger.Move(TwoPhaseKit.Pixel(target + new Vector3(0.2F, 0F, 0F)));
            Check.Equal(1, tool.copies.Count, "none within 0.5 of it");
            var further = new GameObject("Further");
            further.transform.position = first + new Vector3(0.8F, 0F, 0F);
            tool.copies[0] = further;
            SceneFinger.Move(TwoPhaseKit.Pixel(target + new Vector3(0.1F, 0F, 0F)));
            Check.Equal(2, tool.copies.Count, "the replaced copy keeps none from its spot");
            SceneFinger.Move(TwoPhaseKit.Pixel(target + new Vector3(1.0F, 0F, 0F)));
            Check.Equal(2, tool.copies.Count, "none within 0.5 of the object in its place");
            SceneFinger.Up(TwoPhaseKit.Pixel(target));
            HalvoEngine.Object.DestroyImmediate(further);
            TwoPhaseFixture.CleanUp();
        }

        [Case]
        static void AToolNoCharacterHoldsStillTurnsOnItsFirstPress()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            fixture.ShowPhaseTwo();
            ScatterTool tool = fixture.tool;
            tool.transform.parent = fixture.root.transform;
            Vector2 at = TwoPhaseKit.Pixel(tool.transform.position);
            SceneFinger.Down(at);
            SceneFinger.Up(at);
            Check.That(!tool.detached, "no character let go");
            Check.Equal(0, TwoPhaseKit.Sounds(FloorKit.TakeLog(), 1), "none reacts");
            TwoPhaseKit.Steps(3 * 64);
            Check.Near(120.0, tool.transform.eulerAngles.z, 0.01, "turned all the same");
            Check.Equal(0, tool.copies.Count, "pressed away from the target: no copy");
            TwoPhaseFixture.CleanUp();
        }
    }
}
