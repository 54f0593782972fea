using HalvoEngine;

namespace HalvoCases.Floor
{
    // The floor toy: grabbed by a touch on it, trailing the finger at its speed limit, let go by any end of
    // the hold.
    public static class FloorToyDrag
    {
        static FloorToy MakeToy(Vector3 at)
        {
            FloorKit.MakeCamera();
            GameObject holder = ExtrasKit.Target("Toy", null, at);
            holder.SetActive(false);
            var body = holder.AddComponent<Rigidbody>();
            body.useGravity = false;
            holder.AddComponent<AudioSource>();
            ExtrasKit.Sprite(holder, ExtrasKit.Frames("Look", 4, 0F));
            var toy = holder.AddComponent<FloorToy>();
            toy.grabSound = SceneClips.Clip("grab", 5F);
            toy.spawnPrefab = FloorKit.Make("Spark");
            holder.SetActive(true);
            Stepper.Step(1);
            return toy;
        }

        [Case]
        static void StartShowsARandomFrameOfTheFirstAnimation()
        {
            var shown = new System.Collections.Generic.HashSet<int>();
            for (int i = 0; i < 24; ++i)
            {
                FloorKit.Clear();
                Random.seed = 100 + i;
                FloorToy toy = MakeToy(Vector3.zero);
                Check.Equal(1F, toy.maxSpeed, "speed limit");
                FrameAnimation look = toy.GetComponent<SpriteControl>().CurrentAnimation;
                Check.That(look != null && look.CurrentFrame >= 0 && look.CurrentFrame < 4, "a frame of animation 0");
                shown.Add(look.CurrentFrame);
            }
            Check.Equal(4, shown.Count, "every frame comes up");
            FloorKit.Clear();
        }

        [Case]
        static void AGrabTrailsTheFingerAtTheSpeedLimit()
        {
            FloorKit.Clear();
            FloorToy toy = MakeToy(Vector3.zero);
            Vector2 on = SceneFinger.PixelOf(Vector3.zero);
            SceneFinger.Down(on);
            Check.That(toy.held && FloorToy.IsAnyHeld(), "held");
            Check.Equal(1, ExtrasKit.OneShots(toy.gameObject), "the grab sound");
            // Far to the right: the wanted velocity is far above the limit.
            SceneFinger.Move(SceneFinger.PixelOf(new Vector3(3F, 0F, 0F)));
            Vector3 velocity = FloorExtrasHost.Velocity(toy.rigidbody);
            Check.Near(1.0, velocity.magnitude, 1e-4, "limited to 1");
            Check.That(velocity.x > 0.99F && Mathf.Abs(velocity.z) < 1e-6F, "towards the finger, in the plane");
            // Under a higher limit the toy takes the velocity that would reach the finger within the frame.
            toy.maxSpeed = 50F;
            Vector3 near = toy.transform.position + new Vector3(0.25F, 0F, 0F);
            SceneFinger.Move(SceneFinger.PixelOf(near));
            float speed = FloorExtrasHost.Velocity(toy.rigidbody).magnitude;
            Check.That(speed > 5F && speed < 50F, "below the limit it is the wanted velocity: " + speed);
            ExtrasKit.StepFor(0.5F);
            SceneFinger.Up(SceneFinger.PixelOf(toy.transform.position));
            Check.That(!toy.held && !FloorToy.IsAnyHeld(), "let go over the toy");
            FloorKit.Clear();
        }

        // However the hold ends, the toy lets go: a release over it, a quick release away from it (it trails
        // behind at 1 unit a second), a touch the system cancels, no button held at all.
        [Case]
        static void EveryEndOfTheHoldLetsGo()
        {
            var rows = new[] { "over the toy", "away from the toy", "cancelled", "no button" };
            foreach (string row in rows)
            {
                FloorKit.Clear();
                FloorToy toy = MakeToy(Vector3.zero);
                if (row == "no button")
                {
                    toy.OnPressBegan();
                    Check.That(toy.held && FloorToy.IsAnyHeld(), row + ": held");
                    Stepper.Step(1);
                }
                else
                {
                    SceneFinger.Down(SceneFinger.PixelOf(Vector3.zero));
                    Check.That(toy.held, row + ": held");
                    Vector2 away = SceneFinger.PixelOf(new Vector3(3F, 2F, 0F));
                    if (row == "over the toy")
                        SceneFinger.Up(SceneFinger.PixelOf(toy.transform.position));
                    else if (row == "away from the toy")
                    {
                        SceneFinger.Move(away);
                        SceneFinger.Up(away);
                    }
                    else
                    {
                        SceneFinger.Move(away);
                        Stepper.Touch(0, TouchPhase.Canceled, away);
                        Stepper.Step(1);
                    }
                }
                Check.That(!toy.held && !FloorToy.IsAnyHeld(), row + ": let go");
                Vector3 still = toy.transform.position;
                toy.rigidbody.velocity = Vector3.zero;
                Stepper.Touch(0, TouchPhase.Began, SceneFinger.PixelOf(new Vector3(-3F, -3F, 0F)));
                Stepper.Step(1);
                Stepper.Touch(0, TouchPhase.Moved, SceneFinger.PixelOf(new Vector3(-3.5F, -3F, 0F)));
                ExtrasKit.StepFor(0.3F);
                Check.Equal(still, toy.transform.position, row + ": a later touch elsewhere moves nothing");
                Stepper.Touch(0, TouchPhase.Ended, SceneFinger.PixelOf(new Vector3(-3.5F, -3F, 0F)));
                Stepper.Step(1);
            }
            FloorKit.Clear();
        }

        [Case]
        static void SpawnAtToyLeavesACopyThere()
        {
            FloorKit.Clear();
            FloorToy toy = MakeToy(new Vector3(1F, -2F, 0F));
            SceneFinger.Down(SceneFinger.PixelOf(toy.transform.position));
            toy.rigidbody.isKinematic = true;
            toy.gameObject.SendMessage(GameNamesFloorExtras.Messages.SpawnAtToy);
            Check.That(!FloorToy.IsAnyHeld(), "the floor takes taps again");
            GameObject copy = GameObject.Find("Spark(Clone)");
            Check.NotNull(copy, "a copy of the prefab");
            if (copy != null)
            {
                Check.Equal(toy.transform.position, copy.transform.position, "at the toy");
                Object.Destroy(copy);
            }
            SceneFinger.Up(SceneFinger.PixelOf(toy.transform.position));
            FloorKit.Clear();
        }
    }
}
