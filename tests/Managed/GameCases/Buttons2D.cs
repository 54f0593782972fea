using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // Receives a 2D button's click message.
    public class ButtonMessageListener : MonoBehaviour
    {
        public static readonly List<string> heard = new List<string>();

        void OnButtonClick()
        {
            heard.Add(gameObject.name);
        }
    }

    // The 2D button stepped with touches through the platform's touch table (which drives the first mouse
    // button): its press sequence, the sprites it shows, its events and message, presses taken by what is in
    // front of it, and a sequence cut off by disabling.
    public static class Buttons2D
    {
        static readonly List<string> journal = new List<string>();

        static string Journal()
        {
            // Runs of Held are counted, so a journal reads Pressed,Held x3,Released.
            var parts = new List<string>();
            int held = 0;
            foreach (string entry in journal)
            {
                if (entry == "Held")
                {
                    ++held;
                    continue;
                }
                if (held > 0)
                    parts.Add("Held x" + held);
                held = 0;
                parts.Add(entry);
            }
            if (held > 0)
                parts.Add("Held x" + held);
            journal.Clear();
            ButtonMessageListener.heard.Clear();
            return string.Join(",", parts.ToArray());
        }

        static void Note(Button2D button, string what)
        {
            journal.Add(what);
        }

        // A button at the origin on a mesh sprite over up, down and click sprites, in front of the camera
        // at z = -10, sending OnButtonClick to a listener; woken by one stepped frame.
        static Button2D MakeButton(float pressScale = 1F, string clickSprite = "click", bool settle = true)
        {
            SpriteSheet2D sheet = AnimatedSprites2DSheets.Make("Buttons", KitNames.DefaultButtonUpSprite,
                                                                KitNames.DefaultButtonDownSprite, "click");
            MeshSprite2D sprite = AnimatedSprites2DSheets.Sprite<MeshSprite2D>("Button", sheet);
            var target = new GameObject("Target");
            AnimatedSprites2DSheets.made.Add(target);
            target.AddComponent<ButtonMessageListener>();
            Button2D button = sprite.gameObject.AddComponent<Button2D>();
            button.pressScale = pressScale;
            button.clickSpriteName = clickSprite;
            button.messageTarget = target;
            button.messageName = "OnButtonClick";
            button.Pressed += b => Note(b, "Pressed");
            button.Held += b => Note(b, "Held");
            button.Released += b => Note(b, "Released");
            button.Clicked += b => Note(b, "Clicked");
            button.Clicked += b => Note(b, "message:" + string.Join(",", ButtonMessageListener.heard.ToArray()));
            sprite.gameObject.SetActive(true);
            if (settle)
                TouchScene.Settle();
            journal.Clear();
            ButtonMessageListener.heard.Clear();
            return button;
        }

        static Vector2 On(Camera camera)
        {
            return TouchScene.PixelOf(camera, Vector3.zero);
        }

        static readonly Vector2 Off = new Vector2(5F, 5F);

        static void Done()
        {
            TouchScene.Clear();
            AnimatedSprites2DSheets.Clear();
            journal.Clear();
            ButtonMessageListener.heard.Clear();
        }

        [Case]
        static void StartFindsItsCameraSpriteIdsAndCollider()
        {
            // No camera at all: said once, and presses are ignored instead of failing each frame.
            Stepper.TakeLog();
            Button2D blind = MakeButton();
            SteppedLogEntry[] log = Stepper.TakeLog();
            Check.Null(blind.pickCamera, "no camera");
            Check.Equal(1, Stepper.Count(log, string.Format(KitNames.ButtonWithoutCamera, "Button"), LogType.Warning), "warned");
            Fingers.Down(0, new Vector2(384F, 512F));
            Fingers.Up(0, new Vector2(384F, 512F));
            Check.Equal("", Journal(), "no press");
            Check.Equal(0, Stepper.TakeLog().Length, "nothing logged for the press");
            AnimatedSprites2DSheets.Clear();

            Camera main = TouchScene.MakeCamera("Main");
            Button2D button = MakeButton();
            Check.That(button.pickCamera == main, "the main camera");
            Check.That(button.sprite == button.GetComponent<BaseSprite2D>(), "the sprite on its object");
            Check.Equal("0 1 2", button.upSpriteId + " " + button.downSpriteId + " " + button.clickSpriteId, "the sprite ids by name");
            BoxCollider box = button.GetComponent<BoxCollider>();
            Check.NotNull(box, "a box was added");
            Check.Equal(new Vector3(0.5F, 0.5F, 0.2F), box.extents, "0.4 deep");
            button.downSpriteName = "";
            button.UpdateSpriteIds();
            Check.Equal(-1, button.downSpriteId, "an empty name is no sprite");

            // A camera on a parent comes first.
            var rig = new GameObject("Rig");
            TouchScene.made.Add(rig);
            Camera own = rig.AddComponent("Camera") as Camera;
            Button2D child = MakeButton(1F, "click", false);
            child.transform.parent = rig.transform;
            TouchScene.Settle();
            Check.That(child.pickCamera == own, "the parent's camera");

            // Without a camera above it, the pixel camera comes before the main camera.
            var pixelHolder = new GameObject("Pixel camera");
            TouchScene.made.Add(pixelHolder);
            pixelHolder.SetActive(false);
            Camera pixels = pixelHolder.AddComponent("Camera") as Camera;
            pixelHolder.AddComponent<PixelCamera2D>();
            pixelHolder.SetActive(true);
            Button2D framed = MakeButton();
            Check.That(framed.pickCamera == pixels, "the pixel camera's camera");
            Object.DestroyImmediate(pixelHolder);
            Check.That(MakeButton().pickCamera == main, "a destroyed pixel camera counts as none");

            // Without a sprite: ids -1, and the button still works.
            var bare = new GameObject("Bare");
            TouchScene.made.Add(bare);
            Button2D plain = bare.AddComponent<Button2D>();
            TouchScene.Settle();
            Check.Equal("-1 -1 -1", plain.upSpriteId + " " + plain.downSpriteId + " " + plain.clickSpriteId, "no sprite: no ids");
            Done();
        }

        [Case]
        static void SlidingOffAndLiftingIsNoClick()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            Button2D button = MakeButton();
            BaseSprite2D sprite = button.sprite;
            Fingers.Down(0, On(camera));
            Check.Equal("Pressed,Held x1", Journal(), "scale 1: the down actions in the press frame, then Held");
            Check.That(button.busy, "busy");
            Check.Equal(button.downSpriteId, sprite.spriteId, "the down sprite");
            Fingers.Hold(0, On(camera), 3);
            Check.Equal("Held x3", Journal(), "Held each frame");
            Fingers.Move(0, Off);
            Check.Equal("Released", Journal(), "slid off");
            Check.Equal(button.upSpriteId, sprite.spriteId, "the up sprite");
            Fingers.Hold(0, Off, 2);
            Fingers.Up(0, Off);
            Stepper.Step(30);
            Check.Equal("", Journal(), "no click, no message, no Clicked");
            Check.That(!button.busy, "idle again");
            Done();
        }

        [Case]
        static void SlidingBackOnAndLiftingClicks()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            Button2D button = MakeButton();
            BaseSprite2D sprite = button.sprite;
            Fingers.Down(0, On(camera));
            Fingers.Move(0, Off);
            Fingers.Move(0, On(camera));
            Fingers.Hold(0, On(camera), 2);
            Fingers.Up(0, On(camera));
            Stepper.Step(1);
            Check.Equal("Pressed,Held x1,Released,Pressed,Held x3,Released,Clicked,message:Target", Journal(),
                        "press, off, back on, lift");
            Check.Equal(button.clickSpriteId, sprite.spriteId, "the click sprite");
            Check.That(button.busy, "holding the click sprite");
            // 0.3 s of real time from the lift, at 1/64 s a frame: the 20th frame after it.
            Stepper.Step(18);
            Check.Equal(button.clickSpriteId, sprite.spriteId, "still the click sprite");
            Stepper.Step(1);
            Check.Equal(button.upSpriteId, sprite.spriteId, "then the up sprite");
            Check.That(!button.busy, "idle");
            Done();
        }

        [Case]
        static void APressTakenByAColliderInFrontDoesNothing()
        {
            // The button's box faces the camera at z = -0.2; blockers 0.2 deep, their near faces this far before it.
            var table = new[] {
                new {gap = 0.2F, blocked = true},
                new {gap = 0.011F, blocked = true},
                new {gap = 0.005F, blocked = false},
            };
            foreach (var row in table)
            {
                Camera camera = TouchScene.MakeCamera("Camera");
                Button2D button = MakeButton(1F, "click", false);
                var blocker = new GameObject("Blocker");
                TouchScene.made.Add(blocker);
                blocker.AddComponent<BoxCollider>().size = new Vector3(1F, 1F, 0.2F);
                blocker.transform.position = new Vector3(0F, 0F, -0.1F - row.gap);
                TouchScene.Settle();
                journal.Clear();
                Fingers.Down(0, On(camera));
                Fingers.Up(0, On(camera));
                Stepper.Step(30);
                Check.Equal(row.blocked ? "" : "Pressed,Held x1,Released,Clicked,message:Target", Journal(), "a blocker " + row.gap + " before");
                Check.That(!button.busy, "idle after a gap of " + row.gap);
                Done();
            }
        }

        [Case]
        static void PressScaleGrowsOnRealTimeBeforeTheDownActionsAndSecondPressesWait()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            Button2D button = MakeButton(1.1F);
            Transform place = button.transform;
            Fingers.Down(0, On(camera));
            Check.Equal("", Journal(), "growing first");
            Check.Equal(1F, place.localScale.x, "the change starts at 1");
            var scales = new List<string>();
            for (int i = 0; i < 4; ++i)
            {
                Fingers.Hold(0, On(camera), 1);
                scales.Add(place.localScale.x.ToString("0.0000"));
            }
            // 0.05 s over frames of 1/64 s: 1/64, 2/64 and 3/64 of the way, then the end.
            Check.Equal("1.0313,1.0625,1.0938,1.1000", string.Join(",", scales.ToArray()), "the scale per frame");
            Check.Equal("Pressed,Held x1", Journal(), "then the down actions");

            Fingers.Up(0, On(camera));
            Stepper.Step(4);
            Check.Equal(1F, place.localScale.x, "back to rest before the click");
            Check.Equal("Released,Clicked,message:Target", Journal(), "the click");
            // A press during the click hold is ignored.
            Fingers.Down(0, On(camera));
            Fingers.Up(0, On(camera));
            Stepper.Step(30);
            Check.Equal("", Journal(), "the second press waits for nothing: it is dropped");
            Check.That(!button.busy, "idle");
            Fingers.Down(0, On(camera));
            Stepper.Step(4);
            Check.Equal("Pressed,Held x1", Journal(), "a press after the sequence is taken");
            Fingers.Up(0, On(camera));
            Stepper.Step(30);
            Done();
        }

        [Case]
        static void WithoutAClickSpriteTheDownSpriteStaysUntilTheHoldEnds()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            Button2D button = MakeButton(1F, "");
            Check.Equal(-1, button.clickSpriteId, "no click sprite");
            Fingers.Down(0, On(camera));
            Fingers.Up(0, On(camera));
            Stepper.Step(10);
            Check.Equal(button.downSpriteId, button.sprite.spriteId, "still down");
            Stepper.Step(20);
            Check.Equal(button.upSpriteId, button.sprite.spriteId, "up once the hold ended");
            Done();
        }

        [Case]
        static void ASequenceCutOffByDisablingLeavesTheButtonReady()
        {
            Camera camera = TouchScene.MakeCamera("Camera");
            Button2D button = MakeButton(1.1F);
            Fingers.Down(0, On(camera));
            Fingers.Hold(0, On(camera), 6);
            Check.That(button.busy, "pressed");
            Check.Equal(1.1F, button.transform.localScale.x, "grown");
            journal.Clear();
            button.gameObject.SetActive(false);
            Check.Equal(1F, button.transform.localScale.x, "back to its rest scale");
            Fingers.Up(0, On(camera));
            Stepper.Step(2);
            button.gameObject.SetActive(true);
            Check.That(!button.busy, "enabled again: not busy");
            Stepper.Step(30);
            Check.Equal("", Journal(), "the cut-off sequence does nothing more");

            // The component alone switched off and on, mid-press: the old sequence ends without a click.
            Fingers.Down(0, On(camera));
            Fingers.Hold(0, On(camera), 6);
            journal.Clear();
            button.enabled = false;
            button.enabled = true;
            Check.That(!button.busy, "ready");
            Fingers.Up(0, On(camera));
            Stepper.Step(30);
            Check.Equal("", Journal(), "no click from the cut-off sequence");
            Fingers.Down(0, On(camera));
            Stepper.Step(4);
            Check.Equal("Pressed,Held x1", Journal(), "a new press runs");
            Fingers.Up(0, On(camera));
            Stepper.Step(30);
            Done();
        }
    }
}
