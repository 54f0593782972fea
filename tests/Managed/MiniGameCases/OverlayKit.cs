using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // Counts the presses the dispatcher hands its object.
    public class PressCounter : MonoBehaviour
    {
        public int presses;

        public void OnPressBegan()
        {
            ++presses;
        }
    }

    // A mini-game scene's main camera under the overlay scene as the content lays it out: the root with
    // its camera (off, with its GUI layer, looking at a place of its own far right of the scene's), the
    // result countdown (off) with its machine and light, the start button, the timer, the dish display
    // with the two variants' dishes (hidden), the steam and the sound player.
    public class OverlayKit
    {
        public static readonly Vector3 OverlayAt = new Vector3(100F, 0F, 0F);
        public static readonly Vector3 ButtonAt = OverlayAt + new Vector3(0F, -2.8F, 0F);
        public const string Clips = "Sound7,Sound8,Sound10,Sound15";

        public ResultOverlay overlay;
        public Camera overlayCamera;
        public ResultCountdown countdown;
        public CountdownStartButton button;
        public CountdownTimer timer;
        public CookingDishDisplay display;
        public SpriteControl dishZero;
        public SpriteControl dishOne;
        public SpriteControl machine;
        public Renderer light;
        public ParticleEmitter steam;
        public ParticleEmitter celebration;
        public SoundBehavior sound;

        static ParticleEmitter Emitter(GameObject holder)
        {
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            emitter.emit = false;
            holder.AddComponent<ParticleAnimator>();
            return emitter;
        }

        public static OverlayKit Start()
        {
            MiniGameKit.MakeMainCamera();
            var kit = new OverlayKit();
            GameObject root = MiniGameKit.Make(GameNames.Scenes.Overlay);
            root.SetActive(false);
            root.transform.position = OverlayAt;
            kit.overlay = root.AddComponent<ResultOverlay>();
            GameObject view = MiniGameKit.Child(root, GameNames.Children.OverlayCamera, new Vector3(0F, 0F, -10F));
            kit.overlayCamera = view.AddComponent("Camera") as Camera;
            kit.overlayCamera.orthographic = true;
            kit.overlayCamera.orthographicSize = 5F;
            kit.overlayCamera.depth = 10F;
            kit.overlayCamera.enabled = false;
            view.AddComponent<GUILayer>().enabled = false;

            GameObject result = MiniGameKit.Child(root, GameNames.Children.Result, new Vector3(0F, 1F, -1F));
            kit.celebration = Emitter(result);
            result.AddComponent<ParticleSoundEmitter>();
            kit.machine = MiniGameKit.Sprite(result, GameNames.Children.Machine, Vector3.zero, new Vector2(3F, 3F), false,
                                             MiniGameKit.Animation("Run", 4, -1));
            GameObject lamp = MiniGameKit.Child(result, GameNames.Children.RunningLight, new Vector3(1.2F, 1.2F, -0.1F));
            lamp.AddComponent<MeshFilter>();
            kit.light = lamp.AddComponent<MeshRenderer>();
            kit.countdown = result.AddComponent<ResultCountdown>();
            kit.countdown.enabled = false;

            CompositeSpriteControl button = MiniGameKit.Sprite(root, GameNames.Children.StartButton, new Vector3(0F, -2.8F, -1F),
                                                               new Vector2(2F, 1F), true, MiniGameKit.Animation("Blink", 2, -1));
            button.gameObject.AddComponent<InputDispatcher>();
            kit.button = button.gameObject.AddComponent<CountdownStartButton>();

            GameObject clock = MiniGameKit.Child(root, GameNames.Children.Timer, new Vector3(2F, 3F, -1F));
            clock.AddComponent<TextMesh>().text = "6";
            kit.timer = clock.AddComponent<CountdownTimer>();

            GameObject display = MiniGameKit.Child(root, GameNames.Children.DishDisplay, new Vector3(0F, 1F, -1.2F));
            kit.display = display.AddComponent<CookingDishDisplay>();
            kit.dishZero = MiniGameKit.Sprite(display, GameNames.Dishes.Name(1), Vector3.zero, new Vector2(1.5F, 1.5F), false,
                                              MiniGameKit.Animation("Cook", 3));
            kit.dishOne = MiniGameKit.Sprite(display, GameNames.Dishes.Name(0), Vector3.zero, new Vector2(1.5F, 1.5F), false,
                                             MiniGameKit.Animation("Cook", 3));

            GameObject steam = MiniGameKit.Child(root, GameNames.Children.Steam, new Vector3(0F, 2.5F, -1.3F));
            kit.steam = Emitter(steam);
            steam.AddComponent<EmissionToggle>();
            kit.sound = MiniGameKit.MakeSoundPlayer(MiniGameKit.Child(root, GameNames.Children.Sounds, Vector3.zero), 0.2F,
                                                    Clips.Split(','));
            root.SetActive(true);
            // The dishes wait hidden until a variant shows one.
            kit.dishZero.renderer.enabled = false;
            kit.dishOne.renderer.enabled = false;
            Stepper.Step(1);
            return kit;
        }

        // A pressable box at the world point.
        public static PressCounter Pressable(string name, Vector3 at)
        {
            GameObject holder = MiniGameKit.Make(name);
            holder.SetActive(false);
            holder.transform.position = at;
            holder.AddComponent<BoxCollider>().size = new Vector3(1F, 1F, 0.2F);
            holder.AddComponent<InputDispatcher>();
            PressCounter counter = holder.AddComponent<PressCounter>();
            holder.SetActive(true);
            return counter;
        }

        public static Vector2 Centre
        {
            get { return new Vector2(384F, 512F); }
        }

        // The start button's pixel in the overlay camera's view.
        public Vector2 ButtonPixel
        {
            get
            {
                Vector3 screen = overlayCamera.WorldToScreenPoint(button.transform.position);
                return new Vector2(screen.x, screen.y);
            }
        }

        public static int Frame(SpriteControl sprite)
        {
            FrameAnimation shown = sprite.CurrentAnimation;
            return shown != null ? shown.CurrentFrame : -1;
        }
    }
}
