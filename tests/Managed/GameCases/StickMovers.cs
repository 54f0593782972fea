using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class StickMovers
    {
        static readonly Rect MoveRect = new Rect(100F, 100F, 100F, 100F);
        static readonly Rect TurnRect = new Rect(500F, 100F, 100F, 100F);

        static GameObject MakeFloor()
        {
            var floor = new GameObject("Floor");
            floor.transform.position = new Vector3(0F, -0.5F, 0F);
            (floor.AddComponent("BoxCollider") as BoxCollider).size = new Vector3(200F, 1F, 200F);
            return floor;
        }

        static T MakeWalker<T>(string name, Vector3 at) where T : MonoBehaviour
        {
            var walker = new GameObject(name);
            walker.SetActive(false);
            walker.transform.position = at;
            walker.AddComponent("CharacterController");
            T mover = walker.AddComponent<T>();
            return mover;
        }

        // The stick's value for a finger held at the point (its picture's centre is (150, 150)).
        static Vector2 StickPoint(float x, float y)
        {
            return new Vector2(150F + 50F * x, 150F + 50F * y);
        }

        static Vector3 Flat(Vector3 v)
        {
            return new Vector3(v.x, 0F, v.z);
        }

        struct WalkRow
        {
            public float x, y;
            public float speed;
        }

        // On the ground: backward at the backward speed, sideways at the sidestep speed along the stick.
        [Case]
        static void FirstPersonWalkingSpeeds()
        {
            GameObject floor = MakeFloor();
            ScreenStick stick = Fingers.MakeStick("Walk stick", MoveRect);
            FirstPersonStickMover mover = MakeWalker<FirstPersonStickMover>("First person", new Vector3(0F, 1.1F, 0F));
            mover.moveStick = stick;
            mover.gameObject.SetActive(true);
            Stepper.Step(30);
            Check.That(mover.controller.isGrounded, "on the ground");
            WalkRow[] rows =
            {
                new WalkRow {x = 0F, y = -1F, speed = 1F},
                new WalkRow {x = 1F, y = 0.9F, speed = 1F},
                new WalkRow {x = 0F, y = 1F, speed = 4F},
            };
            foreach (WalkRow row in rows)
            {
                string label = "stick (" + row.x + ", " + row.y + ")";
                Vector2 at = StickPoint(row.x, row.y);
                Fingers.Down(0, StickPoint(0F, 0F));
                Fingers.Move(0, at);
                Fingers.Hold(0, at, 8);
                Vector3 start = mover.transform.position;
                Fingers.Hold(0, at, 64);
                Vector3 moved = Flat(mover.transform.position - start);
                Check.Near(row.speed, moved.magnitude, 0.05, label + ": units in a second");
                Vector3 wanted = new Vector3(row.x, 0F, row.y).normalized;
                Check.Near(1.0, Vector3.Dot(moved.normalized, wanted), 1e-3, label + ": along the stick");
                Fingers.Up(0, at);
                Stepper.Step(10);
            }
            Object.DestroyImmediate(mover.gameObject);
            Object.DestroyImmediate(stick.gameObject);
            Object.DestroyImmediate(floor);
        }

        // A double tap on the turn stick jumps once; holding the finger after it makes no second jump.
        [Case]
        static void ADoubleTapJumpsOnce()
        {
            GameObject floor = MakeFloor();
            ScreenStick move = Fingers.MakeStick("Move stick", MoveRect);
            ScreenStick turn = Fingers.MakeStick("Turn stick", TurnRect);
            var pivot = new GameObject("Pivot").transform;
            ViewRelativeStickMover mover = MakeWalker<ViewRelativeStickMover>("Viewer", new Vector3(0F, 1.1F, 0F));
            mover.moveStick = move;
            mover.turnStick = turn;
            mover.cameraPivot = pivot;
            mover.cameraTransform = pivot;
            // The full gravity is added to every frame's move, so a take-off needs more than its 9.81.
            mover.jumpSpeed = 20F;
            mover.gameObject.SetActive(true);
            Stepper.Step(30);
            Check.That(mover.controller.isGrounded, "on the ground");
            Vector2 at = new Vector2(550F, 150F);
            int takeoffs = 0;
            bool wasGrounded = true;
            Fingers.Down(1, at);
            Fingers.Up(1, at);
            Fingers.Down(1, at);
            for (int frame = 0; frame < 200; ++frame)
            {
                Fingers.Hold(1, at, 1);
                bool grounded = mover.controller.isGrounded;
                if (wasGrounded && !grounded)
                    ++takeoffs;
                wasGrounded = grounded;
            }
            Check.Equal(1, takeoffs, "one jump");
            Fingers.Up(1, at);
            Object.DestroyImmediate(mover.gameObject);
            Object.DestroyImmediate(move.gameObject);
            Object.DestroyImmediate(turn.gameObject);
            Object.DestroyImmediate(pivot.gameObject);
            Object.DestroyImmediate(floor);
        }

        [Case]
        static void MoversStartAtTheSpawnPointWhenThereIsOne()
        {
            ScreenStick stick = Fingers.MakeStick("Spawn stick", MoveRect);
            SideStickMover plain = MakeWalker<SideStickMover>("Plain walker", new Vector3(3F, 40F, 0F));
            plain.moveStick = stick;
            plain.jumpPad = stick;
            plain.gameObject.SetActive(true);
            Stepper.Step(1);
            Check.That(plain.transform.position.y > 39F, "keeps its place without a spawn point");
            var spawn = new GameObject(DialectTexts.spawnPointName);
            spawn.transform.position = new Vector3(-7F, 50F, 2F);
            SideStickMover placed = MakeWalker<SideStickMover>("Placed walker", new Vector3(3F, 40F, 0F));
            placed.moveStick = stick;
            placed.jumpPad = stick;
            placed.gameObject.SetActive(true);
            Stepper.Step(1);
            Check.Near(-7.0, placed.transform.position.x, 1e-4, "starts at the spawn point");
            placed.SendMessage(DialectTexts.StopControlsMessage, SendMessageOptions.ReceiverRequired);
            Check.That(!stick.gameObject.activeSelf, "its stick hidden");
            Vector3 stopped = placed.transform.position;
            Stepper.Step(10);
            Check.Equal(stopped, placed.transform.position, "a stopped mover stays");
            Object.DestroyImmediate(plain.gameObject);
            Object.DestroyImmediate(placed.gameObject);
            Object.DestroyImmediate(spawn);
            Object.DestroyImmediate(stick.gameObject);
        }
    }
}
