using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The input dispatcher in stepped frames: touches fed through the platform's touch table, rays through
    // the physics world's box colliders, messages to listeners that note them.
    public static class InputDispatch
    {
        static readonly Vector3 LeftAt = new Vector3(-2F, 0F, 0F);
        static readonly Vector3 RightAt = new Vector3(2F, 0F, 0F);

        static string P(Vector2 pixel)
        {
            return Mathf.RoundToInt(pixel.x) + "," + Mathf.RoundToInt(pixel.y);
        }

        // Down and up at a pixel, each in a frame of its own.
        static void Tap(int finger, Vector2 at)
        {
            Fingers.Down(finger, at);
            Fingers.Up(finger, at);
        }

        [Case]
        static void PressesReachTheHitDispatchersReceiversThenEveryDispatchersReceivers()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            InputDispatcher left = TouchScene.MakeTarget("Left", LeftAt);
            InputDispatcher right = TouchScene.MakeTarget("Right", RightAt);
            GameObject b = TouchScene.MakeListener("B");
            InputDispatcher.Subscribe(left, b);
            TouchScene.Settle();
            Vector2 onLeft = TouchScene.PixelOf(camera, LeftAt);
            Vector2 sky = new Vector2(2F, 2F);

            // Empty space: no press, the broadcast to every dispatcher's receivers without a dispatcher.
            Fingers.Down(3, sky);
            Check.Equal("Left press-anywhere none 0 2,2|B press-anywhere none 0 2,2|Right press-anywhere none 0 2,2",
                        TouchScene.Journal(), "a press on empty space");
            Fingers.Up(3, sky);
            Check.Equal("Left release-anywhere none 0 2,2|B release-anywhere none 0 2,2|Right release-anywhere none 0 2,2",
                        TouchScene.Journal(), "a release on empty space");

            // On the left box, receivers Left (its own object) and B: the press to them, then the broadcast
            // naming the hit dispatcher. Two dispatchers update, the event is handled once.
            string at = P(onLeft);
            Fingers.Down(3, onLeft);
            Check.Equal("Left press Left 0 " + at + "|B press Left 0 " + at + "|Left press-anywhere Left 0 " + at +
                            "|B press-anywhere Left 0 " + at + "|Right press-anywhere Left 0 " + at,
                        TouchScene.Journal(), "a press on the left box");
            Fingers.Up(3, onLeft);
            Check.Equal("Left release Left 0 " + at + "|B release Left 0 " + at + "|Left release-anywhere Left 0 " + at +
                            "|B release-anywhere Left 0 " + at + "|Right release-anywhere Left 0 " + at,
                        TouchScene.Journal(), "a release on the left box");
            TouchScene.Clear();
        }

        [Case]
        static void MovesReachOnlyDispatchersThatWantThem()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            TouchScene.MakeTarget("Still", LeftAt);
            TouchScene.MakeTarget("Mover", RightAt, true);
            TouchScene.Settle();
            Vector2 onStill = TouchScene.PixelOf(camera, LeftAt);
            Vector2 onMover = TouchScene.PixelOf(camera, RightAt);
            Fingers.Down(1, onStill);
            TouchScene.Journal();
            Fingers.Move(1, onStill + new Vector2(1F, 0F));
            Check.Equal("", TouchScene.Journal(), "a move over a dispatcher without moves, another wanting them");
            Fingers.Move(1, onMover);
            Check.Equal("Mover move Mover 0 " + P(onMover), TouchScene.Journal(), "a move over the one that wants them");
            Fingers.Up(1, onMover);
            TouchScene.Clear();
        }

        // A move no receiver gets (over a dispatcher without moves, over empty space) makes no event: a
        // thousand of them allocate nothing, while a move to the one that wants them still arrives.
        [Case]
        static void MovesThatReachNoReceiverAllocateNothing()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            TouchScene.MakeTarget("Still", LeftAt);
            TouchScene.MakeTarget("Mover", RightAt, true);
            TouchScene.Settle();
            Vector2 onStill = TouchScene.PixelOf(camera, LeftAt);
            Vector2 onMover = TouchScene.PixelOf(camera, RightAt);
            Vector2 sky = new Vector2(2F, 2F);
            Fingers.Down(1, onStill);
            TouchScene.Journal();
            const int Moved = 1;
            InputDispatcher.DispatchHit(sky, Moved, 1);
            InputDispatcher.DispatchHit(onStill, Moved, 1);
            long before = System.GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 500; ++i)
            {
                InputDispatcher.DispatchHit(sky, Moved, 1);
                InputDispatcher.DispatchHit(onStill, Moved, 1);
            }
            long bytes = System.GC.GetAllocatedBytesForCurrentThread() - before;
            Check.Equal(0L, bytes, "1,000 moves to no receiver");
            Check.Equal("", TouchScene.Journal(), "and none arrived");
            InputDispatcher.DispatchHit(onMover, Moved, 1);
            Check.Equal("Mover move Mover 1 " + P(onMover), TouchScene.Journal(), "a move to the one that wants them");
            Fingers.Up(1, onStill);
            TouchScene.Clear();
        }

        // Whether any dispatcher wants moves is read afresh on every touch: turning the flag over between
        // moves moves the delivery with it, and with no dispatcher wanting moves no ray is cast.
        [Case]
        static void TurningTheMoveFlagOverBetweenMovesIsSeenAtOnce()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            InputDispatcher first = TouchScene.MakeTarget("First", LeftAt, true);
            InputDispatcher second = TouchScene.MakeTarget("Second", RightAt);
            TouchScene.Settle();
            Vector2 onFirst = TouchScene.PixelOf(camera, LeftAt);
            Vector2 onSecond = TouchScene.PixelOf(camera, RightAt);
            Fingers.Down(1, onFirst);
            TouchScene.Journal();
            Fingers.Move(1, onFirst + new Vector2(1F, 0F));
            Check.Equal("First move First 0 " + P(onFirst + new Vector2(1F, 0F)), TouchScene.Journal(), "the first wants moves");
            first.receivesMoves = false;
            second.receivesMoves = true;
            Fingers.Move(1, onFirst);
            Check.Equal("", TouchScene.Journal(), "the first no longer wants moves");
            Fingers.Move(1, onSecond);
            Check.Equal("Second move Second 0 " + P(onSecond), TouchScene.Journal(), "the second now wants them");
            second.receivesMoves = false;
            int rays = InputDispatcher.rayCasts;
            Fingers.Move(1, onFirst);
            Check.Equal(rays, InputDispatcher.rayCasts, "no ray for a move nobody wants");
            Fingers.Up(1, onFirst);
            TouchScene.Clear();
        }

        [Case]
        static void StationaryAndCancelledTouchesSendNothingAndCastNoRay()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            TouchScene.MakeTarget("Box", LeftAt, true);
            TouchScene.Settle();
            Vector2 on = TouchScene.PixelOf(camera, LeftAt);
            Fingers.Down(1, on);
            TouchScene.Journal();
            int rays = InputDispatcher.rayCasts;
            Fingers.Hold(1, on, 3);
            Stepper.Touch(1, TouchPhase.Canceled, on);
            Stepper.Step(2);
            Check.Equal("", TouchScene.Journal(), "held and cancelled: no release, no release-anywhere");
            Check.Equal(rays, InputDispatcher.rayCasts, "no ray for a stationary or cancelled touch");
            TouchScene.Clear();
        }

        // The mouse is read off the device only: the touch table drives it from the fingers (at their
        // average position), so a case that is not the device sees both.
        [Case]
        static void TouchesComeInArrayOrderThenTheMouseAsFingerZero()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            TouchScene.MakeTarget("Left", LeftAt, true);
            TouchScene.MakeTarget("Right", RightAt);
            TouchScene.Settle();
            InputDispatcher.platformOverride = 0;
            Vector2 onLeft = TouchScene.PixelOf(camera, LeftAt);
            Vector2 onRight = TouchScene.PixelOf(camera, RightAt);
            Vector2 between = (onLeft + onRight) * 0.5F;
            Stepper.Touch(1, TouchPhase.Began, onLeft);
            Stepper.Touch(2, TouchPhase.Began, onRight);
            Stepper.Step(1);
            // One entry per event: its finger and position, in the order the events were handled.
            var events = new List<string>();
            foreach (string entry in TouchListener.journal)
            {
                string[] parts = entry.Split(' ');
                string key = parts[parts.Length - 2] + "@" + parts[parts.Length - 1];
                if (events.Count == 0 || events[events.Count - 1] != key)
                    events.Add(key);
            }
            TouchListener.journal.Clear();
            Touch[] touches = Input.touches;
            Check.Equal(2, touches.Length, "two touches");
            if (touches.Length == 2)
                Check.Equal(touches[0].fingerId + "@" + P(onLeft) + "|" + touches[1].fingerId + "@" + P(onRight) + "|0@" + P(between),
                            string.Join("|", events.ToArray()), "the touches in array order, then the mouse as finger 0");
            Stepper.Touch(1, TouchPhase.Ended, onLeft);
            Stepper.Touch(2, TouchPhase.Ended, onRight);
            Stepper.Step(2);

            // One finger: its events and the mouse's, finger 0 both, over the same box.
            TouchListener.journal.Clear();
            Fingers.Down(1, onLeft);
            Check.Equal(2, TouchListener.journal.FindAll(e => e == "Left press Left 0 " + P(onLeft)).Count, "the touch's press and the mouse's");
            TouchListener.journal.Clear();
            Fingers.Hold(1, onLeft, 2);
            Check.Equal("", TouchScene.Journal(), "the mouse held still sends nothing");
            Vector2 moved = onLeft + new Vector2(3F, 0F);
            Fingers.Move(1, moved);
            Check.Equal("Left move Left 0 " + P(moved) + "|Left move Left 0 " + P(moved), TouchScene.Journal(),
                        "moved: the touch's move, then the mouse's");
            Fingers.Up(1, moved);
            Check.Equal(2, TouchListener.journal.FindAll(e => e == "Left release Left 0 " + P(moved)).Count, "released: both");
            TouchScene.Clear();
        }

        [Case]
        static void SubscriptionsAreTheLiveLists()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            InputDispatcher box = TouchScene.MakeTarget("Box", LeftAt);
            GameObject twice = TouchScene.MakeListener("Twice");
            GameObject listed = TouchScene.MakeListener("Listed");
            TouchScene.Settle();
            Vector2 on = TouchScene.PixelOf(camera, LeftAt);
            InputDispatcher.Subscribe(box, twice);
            InputDispatcher.Subscribe(box, twice);
            InputDispatcher.GetSubscribers(box).Add(listed);
            Fingers.Down(1, on);
            Check.Equal("Box press Box 0 " + P(on) + "|Twice press Box 0 " + P(on) + "|Twice press Box 0 " + P(on) +
                            "|Listed press Box 0 " + P(on),
                        string.Join("|", TouchListener.journal.FindAll(e => e.Contains(" press ")).ToArray()),
                        "subscribed twice: two deliveries; added through the list: delivered");
            TouchScene.Journal();
            Fingers.Up(1, on);
            InputDispatcher.Unsubscribe(box, twice);
            TouchScene.Journal();
            Fingers.Down(1, on);
            Check.Equal(1, TouchListener.journal.FindAll(e => e.StartsWith("Twice press ")).Count, "one entry left");
            Fingers.Up(1, on);
            TouchScene.Clear();
        }

        [Case]
        static void DestroyedReceiversAreDroppedFromEveryList()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            InputDispatcher left = TouchScene.MakeTarget("Left", LeftAt);
            InputDispatcher right = TouchScene.MakeTarget("Right", RightAt);
            var gone = new GameObject("Gone");
            gone.AddComponent<TouchListener>();
            InputDispatcher.Subscribe(left, gone);
            InputDispatcher.Subscribe(right, gone);
            TouchScene.Settle();
            Object.DestroyImmediate(gone);
            // The press on the left box walks its list first: the destroyed receiver is skipped there too.
            Host.StartCapture();
            Tap(1, TouchScene.PixelOf(camera, LeftAt));
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.Equal(1, InputDispatcher.GetSubscribers(left).Count, "gone from the hit dispatcher's list");
            Check.Equal(1, InputDispatcher.GetSubscribers(right).Count, "gone from the other list");
            Check.Equal("", log, "no error on the way");
            Check.Equal(4, TouchListener.journal.FindAll(e => e.Contains("-anywhere")).Count, "the live receivers still hear");
            TouchScene.Clear();
        }

        [Case]
        static void UnregisteredDispatchersAreRefusedWithAnError()
        {
            var sleeping = new GameObject("Sleeping");
            sleeping.SetActive(false);
            var dispatcher = sleeping.AddComponent<InputDispatcher>();
            GameObject receiver = TouchScene.MakeListener("Receiver");
            TouchScene.made.Add(sleeping);
            Host.StartCapture();
            Check.NoThrow(() => InputDispatcher.Subscribe(dispatcher, receiver), "Subscribe");
            Check.NoThrow(() => InputDispatcher.Unsubscribe(dispatcher, receiver), "Unsubscribe");
            List<GameObject> list = null;
            Check.NoThrow(() => list = InputDispatcher.GetSubscribers(dispatcher), "GetSubscribers");
            string log = Host.TakeLog();
            Check.That(list != null && list.Count == 0, "a new empty list");
            if (list != null)
                list.Add(receiver);
            Check.Equal(0, InputDispatcher.GetSubscribers(dispatcher).Count, "the answer is no table entry");
            Check.That(log.Contains("InputDispatcher: Subscribe for a dispatcher that is not registered (object \"Sleeping\")"),
                       "the error names the object: " + log);
            Check.That(log.Contains("Unsubscribe for a dispatcher"), "Unsubscribe is logged");
            Check.That(!InputDispatcher.IsRegistered(dispatcher), "still not registered");

            // Registered by its wake-up before AddComponent returns, its own object first.
            var awake = new GameObject("Awake");
            TouchScene.made.Add(awake);
            var woken = awake.AddComponent<InputDispatcher>();
            Check.That(InputDispatcher.IsRegistered(woken), "registered at once");
            List<GameObject> own = InputDispatcher.GetSubscribers(woken);
            Check.That(own.Count == 1 && own[0] == awake, "its own object first");
            Object.DestroyImmediate(woken);
            Host.TakeLog();
            InputDispatcher.Subscribe(woken, receiver);
            Check.That(Host.TakeLog().Contains("not registered"), "a destroyed dispatcher is refused too");
            Host.StopCapture();
            TouchScene.Clear();
        }

        [Case]
        static void AnUnregisteredHitDispatcherGetsNoSend()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            InputDispatcher left = TouchScene.MakeTarget("Left", LeftAt);
            TouchScene.MakeTarget("Right", RightAt);
            TouchScene.Settle();
            left.Unregister();
            Host.StartCapture();
            Fingers.Down(1, TouchScene.PixelOf(camera, LeftAt));
            string log = Host.TakeLog();
            Host.StopCapture();
            string journal = TouchScene.Journal();
            Check.That(!journal.Contains(" press Left"), "no press for the unregistered dispatcher: " + journal);
            Check.That(journal.Contains("Right press-anywhere Left"), "the broadcast still names the hit: " + journal);
            Check.Equal("", log, "nothing thrown or logged");
            Fingers.Up(1, TouchScene.PixelOf(camera, LeftAt));
            TouchScene.Clear();
        }

        [Case]
        static void TheRayCameraStaysUntilDestroyedAndNoCameraDropsEvents()
        {
            InputDispatcher.RayCamera = null;
            TouchScene.MakeTarget("Box", Vector3.zero);
            TouchScene.Settle();
            int rays = InputDispatcher.rayCasts;
            Tap(1, new Vector2(5F, 5F));
            Check.Equal("", TouchScene.Journal(), "no camera: dropped");
            Check.Equal(rays, InputDispatcher.rayCasts, "no ray without a camera");

            Camera first = TouchScene.MakeCamera("First");
            Tap(1, new Vector2(5F, 5F));
            Check.That(InputDispatcher.RayCamera == first, "the main camera is taken");
            first.gameObject.tag = "Untagged";
            Camera second = TouchScene.MakeCamera("Second");
            Tap(1, new Vector2(5F, 5F));
            Check.That(InputDispatcher.RayCamera == first, "kept when another becomes main");
            Object.DestroyImmediate(first.gameObject);
            Tap(1, new Vector2(5F, 5F));
            Check.That(InputDispatcher.RayCamera == second, "back to the main camera once it is gone");
            TouchScene.Clear();
        }
    }
}
