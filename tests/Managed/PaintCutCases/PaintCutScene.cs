using HalvoEngine;

namespace HalvoCases.PaintCut
{
    // The paint, cut and serve scene made in code over a view 100 units high: the controller on the root with
    // the tool, the character and its hand, the paint target (8 x 8 pixels that one touch of the 32 x 32 brush
    // paints whole), the knife, the sparkles, the spawn point, the decorations, the guide, the mark, five cut
    // steps, the drop target and the piece template; a sound player without clips; an overlay whose camera is
    // off, with its countdown, machine, light and dish display.
    public sealed class PaintCutScene
    {
        public static readonly Vector3 HandAt = new Vector3(-19.0f, 35.0f, -2.0f);
        public static readonly Vector3 TargetAt = new Vector3(0.0f, 10.0f, 0.0f);
        public static readonly Vector3 SpawnAt = new Vector3(-20.0f, -30.0f, 0.0f);
        public static readonly Vector3 DropAt = new Vector3(20.0f, 30.0f, 0.0f);
        public const float GuideWidth = 40.0f;
        public const float StepTop = 30.0f;
        public const float StepApart = 10.0f;

        public DragToTargetGame game;
        public GameObject root;
        public GameObject tool;
        public GameObject tip;
        public GameObject hand;
        public GameObject knife;
        public ParticleEmitter sparkles;
        public GameObject decorBefore;
        public GameObject decorAfter;
        public GameObject guide;
        public CompositeSpriteControl mark;
        public CompositeSpriteControl[] steps = new CompositeSpriteControl[5];
        public TexturePainter painter;
        public GameObject template;
        public GameObject overlayCamera;
        public ResultCountdown countdown;

        // The step's position, 1 to 5.
        public static Vector3 StepAt(int step)
        {
            return new Vector3(0.0f, StepTop - StepApart * (step - 1), 0.0f);
        }

        static AnimationClip Still()
        {
            // The scale held at 1: a clip of the position would hold its other axes at 0.
            var clip = new AnimationClip();
            foreach (string axis in new[] { "x", "y", "z" })
                clip.SetCurve("", typeof(Transform), "localScale." + axis, AnimationCurve.Linear(0, 1, 1, 1));
            return clip;
        }

        static GameObject Child(GameObject parent, string name, Vector3 at)
        {
            var child = new GameObject(name);
            child.transform.parent = parent.transform;
            child.transform.position = at;
            return child;
        }

        static void Pressable(GameObject target, float side)
        {
            target.AddComponent<BoxCollider>().size = new Vector3(side, side, 1.0f);
            target.AddComponent<InputDispatcher>();
        }

        // Made, woken and stepped through its first frame: the game has set up its tool.
        public static PaintCutScene Make()
        {
            PaintCutKit.Clear();
            PaintCutKit.MakeCamera(PaintCutKit.GameHalfHeight);
            PaintCutKit.MakeSoundPlayer();
            var scene = new PaintCutScene();
            scene.MakeOverlay();
            GameObject root = PaintCutKit.Make(GameNames.GameTypes.MiniPaintCut);
            root.SetActive(false);
            scene.root = root;

            GameObject character = Child(root, GameNamesPaintCut.Children.Character, new Vector3(-25.0f, 35.0f, 0.0f));
            var clips = character.AddComponent<HalvoEngine.Animation>();
            clips.playAutomatically = false;
            foreach (string clip in new[] { GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
                                            GameNamesFoundations.Clips.CharacterSecondReaction })
                clips.AddClip(Still(), clip);
            character.AddComponent<CharacterAnimator>();
            scene.hand = Child(character, GameNamesPaintCut.Children.Hand, HandAt);

            scene.tool = Child(root, GameNamesPaintCut.Children.Tool, new Vector3(0.0f, -45.0f, -2.0f));
            Pressable(scene.tool, 4.0f);
            scene.tip = Child(scene.tool, GameNamesPaintCut.Children.ToolTip, new Vector3(0.0f, -46.5f, -2.0f));

            GameObject target = Child(root, GameNamesPaintCut.Children.PaintTarget, TargetAt);
            PaintCutKit.Shown(target, 20.0f, 20.0f).GetComponent<Renderer>().material = PaintCutKit.PainterMaterial(
                PaintCutKit.Solid(8, 8, Color.white), PaintCutKit.Solid(8, 8, Color.white), PaintCutKit.Solid(32, 32, Color.white));
            scene.painter = target.AddComponent<TexturePainter>();
            scene.painter.brushObjectName = GameNamesPaintCut.Children.ToolTip;

            scene.knife = Child(root, GameNamesPaintCut.Children.Knife, new Vector3(25.0f, -30.0f, 0.0f));
            GameObject sparkles = Child(root, GameNamesPaintCut.Children.Sparkles, new Vector3(0.0f, 0.0f, -3.0f));
            scene.sparkles = sparkles.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            scene.sparkles.emit = false;
            Child(root, GameNamesPaintCut.Children.PieceSpawn, SpawnAt);
            scene.decorBefore = PaintCutKit.Shown(Child(root, GameNamesPaintCut.Children.DecorBefore, new Vector3(-30.0f, -45.0f, 1.0f)), 4.0f, 4.0f);
            scene.decorAfter = PaintCutKit.Shown(Child(root, GameNamesPaintCut.Children.DecorAfter, new Vector3(30.0f, -45.0f, 1.0f)), 4.0f, 4.0f);

            scene.guide = PaintCutKit.Shown(Child(root, GameNamesPaintCut.Children.CutGuide, new Vector3(0.0f, -40.0f, 0.0f)), GuideWidth, 2.0f);
            scene.mark = PaintCutKit.Sprite(root, GameNamesPaintCut.Children.CutMark, new Vector3(0.0f, -40.0f, 0.0f), true);
            for (int i = 0; i < 5; ++i)
                scene.steps[i] = PaintCutKit.Sprite(root, GameNamesPaintCut.Children.CutStepPrefix + (i + 1), StepAt(i + 1), true);
            GameObject drop = Child(root, GameNamesPaintCut.Children.DropTarget, DropAt);
            drop.AddComponent<BoxCollider>().size = new Vector3(20.0f, 16.0f, 1.0f);

            scene.template = PaintCutKit.Shown(Child(root, "PieceTemplate", new Vector3(200.0f, 0.0f, 0.0f)), 6.0f, 6.0f);
            Pressable(scene.template, 6.0f);

            scene.game = root.AddComponent<DragToTargetGame>();
            scene.game.piecePrefab = scene.template;
            root.SetActive(true);
            Stepper.Step(1);
            return scene;
        }

        void MakeOverlay()
        {
            GameObject overlay = PaintCutKit.Make(GameNames.Scenes.Overlay);
            overlay.SetActive(false);
            overlayCamera = Child(overlay, GameNames.Children.OverlayCamera, new Vector3(0.0f, 0.0f, -10.0f));
            var view = overlayCamera.AddComponent("Camera") as Camera;
            view.orthographic = true;
            view.orthographicSize = PaintCutKit.GameHalfHeight;
            view.enabled = false;
            GameObject result = Child(overlay, GameNames.Children.Result, Vector3.zero);
            countdown = result.AddComponent<ResultCountdown>();
            countdown.enabled = false;
            PaintCutKit.Sprite(result, GameNames.Children.Machine, Vector3.zero, false);
            PaintCutKit.Shown(Child(result, GameNames.Children.RunningLight, Vector3.zero), 1.0f, 1.0f);
            GameObject display = Child(overlay, GameNames.Children.DishDisplay, Vector3.zero);
            display.AddComponent<CookingDishDisplay>();
            foreach (int gameType in new[] { 0, 1 })
                PaintCutKit.Shown(Child(display, GameNames.Dishes.Name(gameType), Vector3.zero), 1.0f, 1.0f).GetComponent<Renderer>().enabled = false;
            overlay.AddComponent<ResultOverlay>();
            overlay.SetActive(true);
        }

        public GameObject Piece(int number)
        {
            return GameObject.Find(number.ToString());
        }
    }
}
