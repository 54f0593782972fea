using HalvoCases.Floor;
using HalvoEngine;

namespace HalvoCases.Falling
{
    // What an empty-parent notifier tells its receiver, counted.
    public class NotifiedCounter : MonoBehaviour
    {
        public int told;

        public void ReactAndResumeIdle()
        {
            ++told;
        }
    }

    // The small scripts scenes attach to objects: the drifting object, the random-frame sprite and the
    // empty-parent notifier.
    public static class SceneScripts
    {
        // The area a drifting object lives in: a quad of the size centred at the origin.
        static Bounds MakeArea(float size)
        {
            GameObject area = FloorKit.Make(GameNamesFalling.SceneScripts.DriftArea);
            ExtrasKit.Sprite(area, ExtrasKit.Frames("Area", 1));
            area.transform.localScale = new Vector3(size, size, 1F);
            Stepper.Step(1);
            return area.renderer.bounds;
        }

        static DriftingObject MakeDrifter(Vector3 at, bool body)
        {
            GameObject holder = FloorKit.Make("Drifter");
            holder.SetActive(false);
            holder.transform.position = at;
            holder.AddComponent<BoxCollider>().size = new Vector3(0.5F, 0.5F, 0.5F);
            if (body)
            {
                Rigidbody made = holder.AddComponent<Rigidbody>();
                made.useGravity = false;
                made.constraints = RigidbodyConstraints.FreezePositionZ;
            }
            ExtrasKit.Sprite(holder, ExtrasKit.Frames("Drift", 18));
            DriftingObject drifter = holder.AddComponent<DriftingObject>();
            holder.SetActive(true);
            Stepper.Step(1);
            return drifter;
        }

        // The start draws a frame of 0 to 17 and an angle of 0 to 179, then adds a sound source; seeded, the
        // same seed gives the same frame and angle.
        [Case]
        static void ADrifterStartsOnARandomFrameAndAngle()
        {
            var frames = new System.Collections.Generic.HashSet<int>();
            for (int seed = 0; seed < 40; ++seed)
            {
                FallingKit.Clear();
                MakeArea(4F);
                Random.seed = seed;
                int frame = Random.Range(0, 18);
                int angle = Random.Range(0, 180);
                Random.seed = seed;
                DriftingObject drifter = MakeDrifter(Vector3.zero, false);
                FrameAnimation shown = drifter.GetComponent<SpriteControl>().CurrentAnimation;
                Check.That(shown != null && shown.CurrentFrame == frame, "seed " + seed + ": frame " + frame);
                // Radians about its own z: the local z axis stays, x turns by the angle.
                Vector3 right = drifter.transform.TransformPoint(new Vector3(1F, 0F, 0F));
                Check.Near(Mathf.Cos(angle), right.x, 1e-4, "seed " + seed + ": turned by " + angle + " radians (x)");
                Check.Near(Mathf.Sin(angle), right.y, 1e-4, "seed " + seed + ": turned by " + angle + " radians (y)");
                Check.NotNull(drifter.GetComponent<AudioSource>(), "seed " + seed + ": a sound source added");
                Check.That(!drifter.hit, "seed " + seed + ": not hit");
                Check.Equal(1F, drifter.margin, "the margin");
                if (shown != null)
                    frames.Add(shown.CurrentFrame);
            }
            Check.That(frames.Count > 10, "many frames come up: " + frames.Count);
            FallingKit.Clear();
        }

        // Never hit, a drifter outside its area stays however long; once hit, it stays exactly at the margin
        // beyond each edge and is gone the frame after it is any farther.
        [Case]
        static void ADrifterLeavesOnlyWhenHitAndPastTheMargin()
        {
            FallingKit.Clear();
            Bounds area = MakeArea(4F);
            DriftingObject never = MakeDrifter(new Vector3(10F, 10F, 0F), false);
            Stepper.Step(30);
            Check.That(never != null, "never hit: still there far outside");
            FallingKit.Clear();

            var edges = new[] {
                new { name = "left", at = new Vector3(area.min.x - 1F, 0F, 0F), past = new Vector3(-0.01F, 0F, 0F) },
                new { name = "right", at = new Vector3(area.max.x + 1F, 0F, 0F), past = new Vector3(0.01F, 0F, 0F) },
                new { name = "bottom", at = new Vector3(0F, area.min.y - 1F, 0F), past = new Vector3(0F, -0.01F, 0F) },
                new { name = "top", at = new Vector3(0F, area.max.y + 1F, 0F), past = new Vector3(0F, 0.01F, 0F) },
            };
            foreach (var edge in edges)
            {
                FallingKit.Clear();
                area = MakeArea(4F);
                DriftingObject drifter = MakeDrifter(Vector3.zero, false);
                drifter.transform.position = edge.at;
                drifter.hit = true;
                Stepper.Step(3);
                Check.That(drifter != null, edge.name + ": exactly the margin beyond stays");
                if (drifter == null)
                    continue;
                drifter.transform.position = edge.at + edge.past;
                Stepper.Step(1);
                Check.That(drifter == null, edge.name + ": farther, gone the next frame");
            }
            FallingKit.Clear();
        }

        // A scene without the area object: the start says so, and the drifter, hit and far off, stays.
        [Case]
        static void ADrifterWithoutAnAreaIsLoggedAndStays()
        {
            FallingKit.Clear();
            DriftingObject drifter = MakeDrifter(Vector3.zero, false);
            Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesFalling.Logs.NoDriftArea + GameNamesFalling.SceneScripts.DriftArea),
                        "the missing area logged");
            drifter.hit = true;
            drifter.transform.position = new Vector3(100F, 100F, 0F);
            Stepper.Step(5);
            Check.That(drifter != null, "still there");
            FallingKit.Clear();
        }

        // A drifter sliding into two walls in turn: each contact logs its normal, sets it spinning and adds a
        // push of 1000 times the normal's x and y in the body's own axes, felt over the next fixed step. Its
        // start angle is taken back first, so the first push points along the wall's normal.
        [Case]
        static void EachContactPushesTheDrifterOff()
        {
            FallingKit.Clear();
            Physics.gravity = Vector3.zero;
            MakeArea(40F);
            GameObject left = FloorKit.Make("LeftWall");
            left.transform.position = new Vector3(-3F, 0F, 0F);
            left.AddComponent<BoxCollider>().size = new Vector3(1F, 10F, 4F);
            GameObject right = FloorKit.Make("RightWall");
            right.transform.position = new Vector3(6F, 0F, 0F);
            right.AddComponent<BoxCollider>().size = new Vector3(1F, 10F, 4F);
            DriftingObject drifter = MakeDrifter(new Vector3(-1.5F, 0F, 0F), true);
            drifter.transform.rotation = Quaternion.identity;
            Rigidbody body = drifter.rigidbody;
            body.mass = 1F;
            body.velocity = new Vector3(-2F, 0F, 0F);
            FloorKit.TakeLog();
            float push = 1000F * Time.fixedDeltaTime;
            string log = "";
            Check.That(FallingKit.StepUntil(() => (log += FloorKit.TakeLog()).Contains(GameNamesFalling.Logs.ContactNormalX), 120),
                       "the left wall hits it");
            Check.That(drifter.hit, "hit");
            Check.Equal(1, FloorKit.Count(log, GameNamesFalling.Logs.ContactNormalX + "1\n"), "the x of the left wall's normal");
            Check.Equal(1, FloorKit.Count(log, GameNamesFalling.Logs.ContactNormalY + "0\n"), "and its y");
            Stepper.Step(1);
            Vector3 away = FloorExtrasHost.Velocity(body);
            Check.Near(push, away.x, push * 0.02, "pushed off along the normal");
            Check.Near(0.0, away.y, push * 0.02, "and only along it");
            Quaternion spun = drifter.transform.rotation;
            Stepper.Step(1);
            Check.Near(0.5 * 180.0 / System.Math.PI, Quaternion.Angle(spun, drifter.transform.rotation), 0.01, "spinning half a radian a frame");
            // The second push is along the normal turned by the spin so far (the turn of the frame before the
            // contact's step); the wall it still touches takes what points into it, and its friction some of
            // what runs along it.
            log = FloorKit.TakeLog();
            Quaternion turned = drifter.transform.rotation;
            for (int i = 0; i < 120 && !log.Contains(GameNamesFalling.Logs.ContactNormalX); ++i)
            {
                turned = drifter.transform.rotation;
                Stepper.Step(1);
                log += FloorKit.TakeLog();
            }
            Check.Equal(1, FloorKit.Count(log, GameNamesFalling.Logs.ContactNormalX + "-1\n"), "the right wall hits it too");
            Stepper.Step(1);
            Vector3 back = FloorExtrasHost.Velocity(body);
            Vector3 again = turned * new Vector3(-push, 0F, 0F);
            if (again.x < 0F)
            {
                Check.Near(again.x, back.x, push * 0.05, "pushed again by the second contact (x)");
                Check.Near(again.y, back.y, push * 0.05, "pushed again by the second contact (y)");
            }
            else
            {
                Check.Near(0.0, back.x, push * 0.05, "pushed into the wall by the second contact");
                Check.That(back.y * again.y > 0F && Mathf.Abs(back.y) > 0.5F * Mathf.Abs(again.y) &&
                           Mathf.Abs(back.y) < Mathf.Abs(again.y) + push * 0.05F,
                           "and along it: " + back.y + " of " + again.y);
            }
            FallingKit.Clear();
        }

        // The random-frame sprite shows frame 0 or 1 of its first animation, both over a few seeds, and takes
        // presses without a sound or a change.
        [Case]
        static void ARandomFrameSpriteStartsOnOneOfTwoFrames()
        {
            var shown = new System.Collections.Generic.HashSet<int>();
            for (int seed = 0; seed < 16; ++seed)
            {
                FallingKit.Clear();
                FloorKit.MakeCamera();
                Random.seed = seed;
                int expected = Random.Range(0, 2);
                Random.seed = seed;
                GameObject holder = ExtrasKit.Target("Decoration", null, Vector3.zero);
                holder.SetActive(false);
                ExtrasKit.Sprite(holder, ExtrasKit.Frames("Look", 4, 0F), ExtrasKit.Frames("Other", 4));
                holder.AddComponent<RandomFrameSprite>();
                holder.SetActive(true);
                // A still: it keeps the frame it starts on.
                Stepper.Step(20);
                SpriteControl sprite = holder.GetComponent<SpriteControl>();
                FrameAnimation current = sprite.CurrentAnimation;
                Check.That(current != null && current == sprite.FindAnimation("Look") && current.CurrentFrame == expected,
                           "seed " + seed + ": frame " + expected + " of the first animation");
                if (current != null)
                    shown.Add(current.CurrentFrame);
                ExtrasKit.Tap(holder);
                Check.That(sprite.CurrentAnimation == current && current.CurrentFrame == expected, "seed " + seed + ": a tap changes nothing");
            }
            Check.Equal(2, shown.Count, "both frames come up");
            FallingKit.Clear();
        }

        // The notifier tells its receiver once, in the first frame its object has no children; a receiver
        // missing at its start is never told, even once it exists.
        [Case]
        static void TheNotifierTellsItsReceiverOnce()
        {
            foreach (bool receiverAtStart in new[] { true, false })
            {
                string row = receiverAtStart ? "receiver at start" : "no receiver at start";
                FallingKit.Clear();
                NotifiedCounter counter = null;
                if (receiverAtStart)
                    counter = FloorKit.Make(GameNamesFalling.SceneScripts.NotifierReceiver).AddComponent<NotifiedCounter>();
                GameObject holder = FloorKit.Make("Holder");
                holder.SetActive(false);
                var children = new GameObject[2];
                for (int i = 0; i < 2; ++i)
                {
                    children[i] = new GameObject("Cleared");
                    children[i].transform.parent = holder.transform;
                }
                EmptyParentNotifier notifier = holder.AddComponent<EmptyParentNotifier>();
                holder.SetActive(true);
                Stepper.Step(1);
                if (!receiverAtStart)
                    counter = FloorKit.Make(GameNamesFalling.SceneScripts.NotifierReceiver).AddComponent<NotifiedCounter>();
                Object.Destroy(children[0]);
                Stepper.Step(3);
                Check.Equal(0, counter.told, row + ": one child left, nothing told");
                // Destroyed between frames: the next frame is the first without children.
                Object.Destroy(children[1]);
                Stepper.Step(1);
                Check.Equal(receiverAtStart ? 1 : 0, counter.told, row + ": told in the first frame without children");
                var late = new GameObject("Late");
                late.transform.parent = holder.transform;
                Stepper.Step(2);
                Object.Destroy(late);
                Stepper.Step(5);
                Check.Equal(receiverAtStart ? 1 : 0, counter.told, row + ": never again");
                Check.Equal(receiverAtStart, notifier.sent, row + ": sent");
            }
            FallingKit.Clear();
        }
    }
}
