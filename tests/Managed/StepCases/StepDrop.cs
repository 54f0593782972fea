using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Steps
{
    // The gravity drop game: tapping pieces into copies under the game, the burst and the finish a second
    // after the last; the pieces' knocks; the push that kicks only the bodies within reach.
    public static class StepDrop
    {
        static GravityDropGame Game(GameObject copyPrefab)
        {
            GameObject holder = KitchenKit.Make("Drop", new Vector3(0.0f, 1.0f, 0.0f));
            holder.SetActive(false);
            var game = holder.AddComponent<GravityDropGame>();
            game.copyPrefab = copyPrefab;
            return game;
        }

        static GameObject Held(string name, Vector3 at)
        {
            GameObject piece = StepKit.Piece(name, at);
            piece.rigidbody.isKinematic = true;
            return piece;
        }

        [Case]
        static void WithoutPiecesTheGameBurstsAndFinishesOnItsFirstFrame()
        {
            StepKit.Clear();
            ParticleSoundEmitter effect = StepKit.Effect(new Vector3(9.0f, 9.0f, 0.0f));
            GravityDropGame game = Game(StepKit.CopyTemplate(new Vector3(20.0f, 20.0f, 0.0f)));
            Stepper.Step(1);
            FloorKit.TakeLog();
            game.gameObject.SetActive(true);
            Stepper.Step(1);
            Check.That(Physics.gravity == new Vector3(0.0f, -98.1f, 0.0f), "ten times gravity");
            Check.Equal(GravityDropState.Finishing, game.state, "finishing on the first frame");
            Check.That(effect.transform.position == new Vector3(0.0f, 1.0f, -5.0f), "the effect before the game");
            string log = FloorKit.TakeLog();
            Check.Equal(1, StepKit.Sounds(log, 15), "one burst");
            Check.That(log.Contains(GameNamesSteps.Logs.DropState + "Finishing"), "the state's log line");
            Stepper.Step(63);
            Check.That(!game.IsDone(), "not before a second");
            Stepper.Step(2);
            Check.That(game.IsDone(), "done a second later");
            Check.Equal(0, StepKit.Sounds(FloorKit.TakeLog(), 15), "no second burst");
            StepKit.Done();
        }

        [Case]
        static void TappedPiecesBecomeSmallerCopiesUnderTheGameOnePerFrame()
        {
            StepKit.Clear();
            StepKit.Effect(new Vector3(9.0f, 9.0f, 0.0f));
            GameObject template = StepKit.CopyTemplate(new Vector3(20.0f, 20.0f, 0.0f));
            // Two pieces on one spot and one beside them.
            GameObject a = Held("A", new Vector3(-2.0f, 0.0f, 0.0f));
            GameObject b = Held("B", new Vector3(-2.0f, 0.0f, 0.0f));
            GameObject c = Held("C", new Vector3(2.0f, 0.0f, 0.0f));
            GravityDropGame game = Game(template);
            game.gameObject.SetActive(true);
            Stepper.Step(1);
            Check.Equal(3, game.targets.Count, "every falling piece a target");
            FloorKit.TakeLog();

            Vector2 miss = KitchenKit.Pixel(new Vector3(0.0f, -3.0f, 0.0f));
            FloorKit.Down(miss);
            FloorKit.Up(miss);
            Check.Equal(3, game.targets.Count, "a tap on nothing changes nothing");

            Vector2 pair = KitchenKit.Pixel(new Vector3(-2.0f, 0.0f, 0.0f));
            FloorKit.Down(pair);
            Check.Equal(2, game.targets.Count, "one piece a frame");
            Check.That(game.targets[0] != null && game.targets[1] != null, "the remaining pieces still listed");
            Check.Equal(1, game.copies.Count, "one copy");
            GameObject copy = game.copies[0];
            Check.That(copy.transform.parent == game.transform, "the copy is the game's child");
            Check.That(Vector3.Distance(copy.transform.position, new Vector3(-2.0f, 0.0f, -5.0f)) < 1e-4f, "5 units nearer the camera");
            Check.That(copy.transform.localScale == new Vector3(0.9f, 0.9f, 1.0f), "scaled down");
            Check.Near(0.45, copy.GetComponent<CapsuleCollider>().radius, 1e-5, "its capsule too");
            FloorKit.Hold(pair);
            Check.Equal(1, game.targets.Count, "the piece under it goes on the next held frame");
            Check.That(a == null && b == null && c != null, "both pieces on the spot gone, in list order");
            Check.Equal(2, StepKit.Sounds(FloorKit.TakeLog(), 22), "a tap sound each");
            FloorKit.Up(pair);
            Vector2 last = KitchenKit.Pixel(new Vector3(2.0f, 0.0f, 0.0f));
            FloorKit.Down(last);
            Check.Equal(GravityDropState.Finishing, game.state, "the last one: finishing");
            Check.Equal(3, game.transform.childCount, "three copies under the game");
            FloorKit.Up(last);
            game.gameObject.SetActive(false);
            Check.That(!game.copies[2].activeInHierarchy, "disabling the game carries its copies");
            StepKit.Done();
        }

        [Case]
        static void EveryContactKnocksButAgainstTheSilentSurface()
        {
            var rows = new[] {
                new { floor = "Floor", knocks = true },
                new { floor = GameNamesSteps.Shared.SilentSurface, knocks = false },
            };
            foreach (var row in rows)
            {
                StepKit.Clear();
                GameObject floor = KitchenKit.Make(row.floor, new Vector3(0.0f, -2.0f, 0.0f));
                floor.AddComponent<BoxCollider>().size = new Vector3(10.0f, 1.0f, 4.0f);
                StepKit.Piece("Falling", new Vector3(0.0f, 0.0f, 0.0f));
                Stepper.Step(1);
                FloorKit.TakeLog();
                Stepper.Step(90);
                int knocks = StepKit.Sounds(FloorKit.TakeLog(), 23);
                if (row.knocks)
                    Check.That(knocks >= 1, row.floor + ": knocks " + knocks);
                else
                    Check.Equal(0, knocks, row.floor + ": silent");
                StepKit.Done();
            }
        }

        static Rigidbody Body(string name, Vector3 at)
        {
            GameObject holder = KitchenKit.Make(name, at);
            holder.AddComponent<BoxCollider>().size = new Vector3(0.2f, 0.2f, 0.2f);
            Rigidbody body = holder.AddComponent<Rigidbody>();
            body.useGravity = false;
            return body;
        }

        [Case]
        static void APushKicksOnlyTheBodiesWithinReach()
        {
            StepKit.Clear();
            GameObject bumper = KitchenKit.Make("Bumper", Vector3.zero);
            var push = bumper.AddComponent<ProximityPush>();
            Rigidbody near = Body("Near", new Vector3(0.7f, 0.0f, 0.0f));
            Rigidbody far = Body("Far", new Vector3(2.5f, 0.0f, 0.0f));
            GameObject still = KitchenKit.Make("Still", new Vector3(-0.5f, 0.0f, 0.0f));
            still.AddComponent<BoxCollider>();
            Stepper.Step(1);
            push.PushNearbyBodies(null);
            Stepper.Step(1);
            Check.That(near.transform.position.x > 0.7f, "the body within reach kicked away: " + near.transform.position);
            Check.That(far.transform.position == new Vector3(2.5f, 0.0f, 0.0f), "the one beyond stays");
            Check.That(still.transform.position == new Vector3(-0.5f, 0.0f, 0.0f), "a collider without a body is skipped");
            StepKit.Done();
        }

        [Case]
        static void APieceStrikingABumperKicksItsNeighbours()
        {
            StepKit.Clear();
            GameObject bumper = KitchenKit.Make("Bumper", new Vector3(0.0f, -2.0f, 0.0f));
            bumper.AddComponent<BoxCollider>().size = new Vector3(1.0f, 1.0f, 1.0f);
            bumper.AddComponent<ProximityPush>();
            Rigidbody neighbour = Body("Neighbour", new Vector3(0.9f, -2.0f, 0.0f));
            StepKit.Piece("Striker", new Vector3(0.0f, 0.0f, 0.0f), 0.25f);
            Stepper.Step(1);
            Check.That(neighbour.transform.position == new Vector3(0.9f, -2.0f, 0.0f), "resting before");
            Stepper.Step(60);
            Check.That(neighbour.transform.position.x > 0.95f, "kicked by the strike: " + neighbour.transform.position);
            StepKit.Done();
        }
    }
}
