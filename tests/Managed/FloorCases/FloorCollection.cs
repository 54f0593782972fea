using HalvoEngine;

namespace HalvoCases.Floor
{
    // Counts the presses on its object.
    public class PressCounter : MonoBehaviour
    {
        public int pressed;

        public void OnPressBegan()
        {
            ++pressed;
        }
    }

    // The collection screen: presses go through its own camera while it is up and through the earlier
    // camera after it has gone; its close target starts the closing clip once; its layer stays off the
    // other cameras.
    public static class FloorCollection
    {
        // Far right of the main camera's view, so only a ray through the screen's own camera reaches it.
        static readonly Vector3 ScreenAt = new Vector3(50F, 0F, 0F);
        static readonly Vector3 CloseAt = new Vector3(51F, -2F, 0F);

        static ParticleEmitter Emitter(GameObject holder)
        {
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            holder.AddComponent<ParticleAnimator>();
            return emitter;
        }

        static GameObject Part(GameObject parent, string name, Vector3 world)
        {
            var part = new GameObject(name);
            part.transform.parent = parent.transform;
            part.transform.position = world;
            return part;
        }

        static CollectionScreen MakeScreen()
        {
            GameObject holder = FloorKit.Make(GameNamesLauncher.Children.Collection);
            holder.SetActive(false);
            holder.transform.position = ScreenAt + new Vector3(0F, 0F, -10F);
            var own = holder.AddComponent("Camera") as Camera;
            own.orthographic = true;
            own.orthographicSize = 5F;
            LauncherKit.Animated(holder, GameNamesLauncher.Clips.CollectionOpen, GameNamesLauncher.Clips.CollectionClose);
            Emitter(holder).emit = true;
            Emitter(Part(holder, GameNamesLauncher.Children.CloseMarker, ScreenAt));
            Emitter(Part(holder, GameNamesLauncher.Children.Sparkles, ScreenAt));
            Part(holder, GameNamesLauncher.Children.OfferArea, ScreenAt);
            GameObject basket = Part(holder, GameNamesLauncher.Children.Basket, ScreenAt);
            LauncherKit.Box(GameNamesLauncher.Children.CloseTarget, CloseAt, new Vector2(1F, 1F), basket);
            var screen = holder.AddComponent<CollectionScreen>();
            holder.SetActive(true);
            return screen;
        }

        static void TapThrough(Camera view, Vector3 at)
        {
            Vector3 pixel = view.WorldToScreenPoint(at);
            SceneFinger.Down(new Vector2(pixel.x, pixel.y));
            SceneFinger.Up(new Vector2(pixel.x, pixel.y));
        }

        [Case]
        static void TheScreenTakesTheRaysWhileUpAndGivesThemBack()
        {
            Camera main = LauncherKit.Clear();
            InputDispatcher.RayCamera = main;
            GameObject floorBox = LauncherKit.Box("Floor box", Vector3.zero, new Vector2(1F, 1F));
            var pressed = floorBox.AddComponent<PressCounter>();
            GameObject play = LauncherKit.Box("Play", new Vector3(3F, 3F, 0F), new Vector2(1F, 1F));
            play.AddComponent<MenuPlayButton>();
            CollectionScreen screen = MakeScreen();
            Stepper.Step(1);

            Check.That(InputDispatcher.RayCamera == screen.screenCamera, "the screen's camera casts the rays");
            Check.That(screen.previousCamera == main, "the earlier one kept");
            Check.Equal(-1F, screen.closeTime, "not closing");
            Check.That(screen.animation.IsPlaying(GameNamesLauncher.Clips.CollectionOpen), "its opening clip");
            Check.That(screen.offerArea == null, "the offer area destroyed");
            Check.That(play == null, "the menu's play button destroyed");
            Check.That(!ParticleHost.Emits(screen.particleEmitter), "its own emitter off");
            Check.Equal(0, main.cullingMask & (1 << 8), "the main camera leaves the screen's layer");
            Check.That((screen.screenCamera.cullingMask & (1 << 8)) != 0, "the screen's camera draws it");
            Check.Equal(0, CollectionScreen.collection.Count, "an empty basket");

            // A press where the main camera sees the floor box reaches nothing of the floor.
            TapThrough(main, Vector3.zero);
            Check.That(screen.closeMarker != null && screen.closeTime < 0F, "a press elsewhere leaves it open");
            TapThrough(screen.screenCamera, CloseAt);
            Check.That(screen.closeMarker == null, "the close target pressed");
            Check.That(screen.closeTime > 0F, "closing began");
            Check.That(screen.animation.IsPlaying(GameNamesLauncher.Clips.CollectionClose), "with the closing clip");
            float began = screen.closeTime;
            Stepper.Step(10);
            TapThrough(screen.screenCamera, CloseAt);
            Check.Equal(began, screen.closeTime, "a second press changes nothing");

            screen.EmitSparkles();
            Check.That(ParticleHost.Emits(screen.transform.FindChild(GameNamesLauncher.Children.Sparkles).particleEmitter), "the sparkles emit");
            screen.SendMessage(GameNamesLauncher.Messages.DestroyScreen, SendMessageOptions.ReceiverRequired);
            Stepper.Step(1);
            Check.That(screen == null, "the clip's end destroys it");
            Check.That(InputDispatcher.RayCamera == main, "the earlier camera casts again");
            Check.Equal(0, main.cullingMask & (1 << 8), "the layer stays off");
            TapThrough(main, Vector3.zero);
            Check.Equal(1, pressed.pressed, "the floor box is pressed again, and only now");
            LauncherKit.Clear();
        }
    }
}
