using System.Collections.Generic;
using HalvoEngine;
using Names = GameNamesTwoPhase.Objects;

// The two-phase preparation scene. Phase one under the skeleton's camera: the container with its processing
// sprite, rising level and the floor that sounds the falling pieces, the stream, the start button under its
// reveal, the jug in a cook's hand, two ingredients holding their pieces, the drop markers and the jug's
// places. Phase two 20 units to the right under its own camera (off with its listener until the switch):
// the plate target, the holder with six carried items, the scatter tool in a second cook's hand, the
// finishing dish and its place. A helper with two clips in each phase, the celebration, the controllers and
// the sound player. Check refuses what a flow could not finish.
public static class TwoPhaseParts
{
    public const float PhaseTwoX = 20.0f;
    public const float SpriteRate = 8.0f;
    const int ContainerCell = 44;
    const int ProcessingRow = 1;
    const int LevelRow = 2;
    const int StreamRow = 3;
    const int ButtonRow = 6;
    const int FirstCookCell = 32;
    const int SecondCookCell = 33;
    const int HelperCell = 35;
    const int JugCell = 41;
    const int ToolCell = 42;
    const int FirstIngredientCell = 43;
    const int FirstPieceCell = 56;
    const int FirstItemCell = 22;
    const int PlateCell = 45;
    const int DishCell = 31;
    public static readonly int[] Sounds = { 0, 1, 3, 15, 29, 30, 33, 34, 86 };

    public static readonly Vector3 ContainerAt = new Vector3(0.0f, -1.5f, 0.0f);
    public static readonly Vector3 JugAt = new Vector3(0.8f, 3.0f, -1.0f);
    public static readonly Vector3[] IngredientsAt = { new Vector3(-2.8f, 2.0f, -1.0f), new Vector3(2.8f, 2.2f, -1.0f) };
    public static readonly Vector3 ButtonAt = new Vector3(2.2f, -3.6f, -1.0f);
    public static readonly Vector3 TargetAt = new Vector3(PhaseTwoX, 1.0f, 0.0f);
    public static readonly Vector3 HolderAt = new Vector3(PhaseTwoX, -4.2f, 0.0f);
    public static readonly Vector3 ToolAt = new Vector3(PhaseTwoX + 3.1f, 3.9f, -1.0f);

    // What the checks' refusals change: the counts a flow needs.
    public class Layout
    {
        public int carriedItems = 6;
        public int ingredients = 2;
        public int processingAnimations = 3;
    }

    // A frame-sequence sprite on the object: animation a shows frames[a] cells of the atlas row (counted from
    // the bottom) from its left, at 8 frames a second, keeping its last frame; the row's first cell is its
    // still. Hidden when asked.
    public static FrameSequenceSprite FrameSprite(SceneBuild s, GameObject holder, Vector2 size, int row, int[] frames, bool hidden)
    {
        s.Add<MeshFilter>(holder);
        MeshRenderer shown = s.Add<MeshRenderer>(holder);
        shown.sharedMaterial = ContentAssets.AtlasMaterial;
        shown.enabled = !hidden;
        FrameSequenceSprite sprite = s.Add<FrameSequenceSprite>(holder);
        sprite.width = size.x;
        sprite.height = size.y;
        // The sprite maps a pixel point p to (p.x / (size - 1), 1 - p.y / (size - 1)) and a pixel size to
        // size / texture size; both the grid's start and the still's corner are the lower left of the row's
        // first cell.
        Rect first = ContentAssets.CellUV(row * ContentAssets.AtlasColumns);
        float span = ContentAssets.AtlasSize - 1.0f;
        Vector2 lowerLeft = new Vector2(first.x * span, (1.0f - first.y) * span);
        Vector2 cell = new Vector2(first.width * ContentAssets.AtlasSize, first.height * ContentAssets.AtlasSize);
        var animations = new FrameAnimationSequence[frames.Length];
        for (int a = 0; a < frames.Length; ++a)
        {
            var clip = new GridFrameAnimation();
            clip.pixelStart = lowerLeft;
            clip.pixelCellSize = cell;
            clip.columns = frames[a];
            clip.rows = 1;
            clip.totalCells = frames[a];
            var animation = new FrameAnimationSequence();
            animation.name = "Animation" + a;
            animation.frameRate = SpriteRate;
            animation.clips = new[] { clip };
            animations[a] = animation;
        }
        sprite.animations = animations;
        sprite.staticPixelCorner = lowerLeft;
        sprite.staticPixelSize = cell;
        return sprite;
    }

    static GameObject Pressable(SceneBuild s, GameObject parent, string name, int cell, Vector3 at, Vector2 size)
    {
        GameObject made = s.AtlasSprite(parent, name, cell, at, size, true);
        s.Add<InputDispatcher>(made);
        return made;
    }

    static CharacterAnimator Cook(SceneBuild s, GameObject parent, string name, int cell, Vector3 at)
    {
        GameObject cook = s.AtlasSprite(parent, name, cell, at, new Vector2(1.2f, 1.2f), false);
        s.Clips(cook, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        return s.Add<CharacterAnimator>(cook);
    }

    static void Helper(SceneBuild s, GameObject parent, string name, Vector3 at)
    {
        GameObject helper = s.AtlasSprite(parent, name, HelperCell, at, new Vector2(1.0f, 1.0f), false);
        s.Clips(helper, s.EventClip(GameNamesFoundations.Clips.FirstClip, 1.0f), s.EventClip(GameNamesFoundations.Clips.SecondClip, 1.0f));
        s.Add<TwoClipAnimator>(helper);
    }

    static GameObject Prefab(SceneBuild s, string path)
    {
        GameObject prefab;
        if (!ContentAssets.Prefabs.TryGetValue(path, out prefab))
            throw new ContentBuildException(s.Name + ": no prefab " + path);
        return prefab;
    }

    // Builds the scene; answers its root.
    public static GameObject Build(SceneBuild s, Layout layout)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.77f, 0.6f, 1.0f));
        foreach (string behind in new[] { GameNames.Children.Title, GameNames.Children.Label })
        {
            Transform part = root.transform.Find(behind);
            part.localPosition = new Vector3(part.localPosition.x, part.localPosition.y, 1.0f);
        }
        FloorMenuParts.AnimationTimer(s);

        GameObject firstView = s.Holder.transform.Find(GameNames.Children.Camera).gameObject;
        s.Add<AudioListener>(firstView);
        Camera first = firstView.camera;
        Camera second = s.MainCamera(new Color(0.5f, 0.72f, 0.62f, 1.0f));
        second.gameObject.name = Names.PhaseTwoCamera;
        second.transform.localPosition = new Vector3(PhaseTwoX, 0.0f, -10.0f);
        second.enabled = false;
        s.Add<AudioListener>(second.gameObject).enabled = false;

        BuildPhaseOne(s, root, layout);
        BuildPhaseTwo(s, root, layout);

        ParticleEmitter celebration = s.Emitter(root, Names.Celebration, new Vector3(0.0f, 3.5f, -2.0f));
        s.Add<ParticleSoundEmitter>(celebration.gameObject);

        GameObject flow = s.Child(root, Names.Controller, Vector3.zero);
        TwoPhaseGameController controller = s.Add<TwoPhaseGameController>(flow);
        controller.deliveryEffectPrefab = Prefab(s, GameNamesTwoPhase.Resources.DeliveryEffect);
        controller.phaseOneCamera = first;
        controller.phaseTwoCamera = second;
        PhaseOneController phaseOne = s.Add<PhaseOneController>(flow);
        phaseOne.firstCamera = first;
        phaseOne.secondCamera = second;

        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, MiniKitchenScene.MusicChild, Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(sounds);
        var clips = new AudioClip[Sounds.Length];
        for (int i = 0; i < Sounds.Length; ++i)
            clips[i] = SceneBuild.Effect(Sounds[i]);
        player.clips = clips;
        return root;
    }

    static void BuildPhaseOne(SceneBuild s, GameObject root, Layout layout)
    {
        s.Child(root, Names.ContainerTarget, ContainerAt);
        s.AtlasSprite(root, "Container", ContainerCell, ContainerAt + new Vector3(0.0f, 0.0f, 0.5f), new Vector2(3.0f, 2.2f), false);
        s.Child(root, Names.PourPosition, new Vector3(1.6f, 0.6f, -1.0f));
        s.Child(root, Names.JugEndPoint, new Vector3(3.0f, 3.6f, -1.0f));
        s.Child(root, Names.LeftDropMarker, new Vector3(-0.8f, 0.3f, -0.3f));
        s.Child(root, Names.RightDropMarker, new Vector3(0.8f, 0.3f, -0.3f));
        s.Child(root, Names.LevelTop, ContainerAt + new Vector3(0.0f, 0.1f, 0.0f));
        // The falling pieces sound as they pass the container's floor, a trigger deep enough for every piece.
        GameObject floor = s.Child(root, Names.PieceSounder, ContainerAt + new Vector3(0.0f, -1.0f, 0.0f));
        BoxCollider trigger = s.Add<BoxCollider>(floor);
        trigger.size = new Vector3(3.0f, 0.3f, 6.0f);
        trigger.isTrigger = true;

        var steps = new int[layout.processingAnimations];
        for (int i = 0; i < steps.Length; ++i)
            steps[i] = 4;
        GameObject processing = s.Child(root, Names.Processing, ContainerAt + new Vector3(0.0f, 0.0f, 0.3f));
        FrameSprite(s, processing, new Vector2(2.6f, 1.8f), ProcessingRow, steps, false);
        s.Add<ProcessingSprite>(processing);
        GameObject level = s.Child(root, Names.Level, ContainerAt + new Vector3(0.0f, -0.8f, 0.2f));
        FrameSprite(s, level, new Vector2(2.4f, 0.6f), LevelRow, new[] { 2 }, true);
        s.Add<RisingLevel>(level);
        GameObject stream = s.Child(root, Names.Stream, new Vector3(1.2f, -0.3f, 0.1f));
        FrameSprite(s, stream, new Vector2(0.4f, 1.6f), StreamRow, new[] { 6 }, true);
        s.Add<PourStreamSprite>(stream);

        GameObject reveal = s.Child(root, "ButtonReveal", Vector3.zero);
        s.Clips(reveal, s.EventClip(GameNamesTwoPhase.Clips.ButtonReveal, 0.5f));
        s.Add<ButtonRevealAnimator>(reveal);
        GameObject button = s.Child(reveal, Names.StartButton, ButtonAt);
        FrameSprite(s, button, new Vector2(1.0f, 1.0f), ButtonRow, new[] { 2 }, false);
        s.Add<BoxCollider>(button).size = new Vector3(1.0f, 1.0f, 0.2f);
        s.Add<InputDispatcher>(button);
        s.Add<StartButton>(button);

        CharacterAnimator cook = Cook(s, root, Names.FirstCharacter, FirstCookCell, new Vector3(0.6f, 4.0f, 0.0f));
        GameObject hand = s.Child(cook.gameObject, "Hand", new Vector3(0.1f, -0.6f, 0.0f));
        GameObject jug = Pressable(s, hand, Names.Jug, JugCell, Vector3.zero, new Vector2(1.0f, 1.2f));
        jug.transform.position = JugAt;
        s.Add<PourDragItem>(jug);

        GameObject shelf = s.Child(root, "Ingredients", Vector3.zero);
        for (int i = 0; i < layout.ingredients; ++i)
        {
            int id = i + 1;
            Vector3 at = IngredientsAt[i % IngredientsAt.Length];
            GameObject ingredient = Pressable(s, shelf, Names.IngredientPrefix + id, FirstIngredientCell - i, at, new Vector2(1.0f, 1.0f));
            s.Add<IngredientDropItem>(ingredient).id = id;
            for (int p = 0; p < 3; ++p)
            {
                GameObject piece = s.AtlasSprite(ingredient, Names.PiecePrefix + id + "_" + p, FirstPieceCell + i,
                                                 new Vector3(-0.25f + 0.25f * p, 0.0f, 0.1f), new Vector2(0.25f, 0.25f), true);
                piece.collider.enabled = false;
                s.Add<Rigidbody>(piece).useGravity = false;
                s.Add<ReleasedPiece>(piece).id = id;
            }
        }
        Helper(s, root, Names.Helper, new Vector3(-2.6f, -3.6f, 0.0f));
    }

    static void BuildPhaseTwo(SceneBuild s, GameObject root, Layout layout)
    {
        GameObject stage = s.Child(root, "PhaseTwo", new Vector3(PhaseTwoX, 0.0f, 0.0f));
        s.Child(root, Names.PhaseTwoTarget, TargetAt);
        s.AtlasSprite(root, "Plate", PlateCell, TargetAt + new Vector3(0.0f, 0.0f, 0.5f), new Vector2(3.0f, 3.0f), false);
        s.Child(root, Names.ScatterEndPoint, new Vector3(PhaseTwoX + 2.8f, 3.6f, -1.0f));
        s.Child(root, Names.FinishingDestination, TargetAt + new Vector3(0.0f, 0.0f, -0.8f));
        s.AtlasSprite(root, Names.FinishingObject, DishCell, new Vector3(PhaseTwoX + 10.0f, 0.0f, 0.0f), new Vector2(2.0f, 2.0f), false);

        GameObject holder = s.Child(stage, Names.Holder, Vector3.zero);
        holder.transform.position = HolderAt;
        GameObject area = s.Child(holder, GameNamesTwoPhase.Children.HolderArea, new Vector3(0.0f, 0.0f, -0.2f));
        s.Add<BoxCollider>(area).size = new Vector3(3.0f, 0.6f, 0.1f);
        s.Add<CarriedItemHolder>(holder);
        for (int i = 0; i < layout.carriedItems; ++i)
        {
            GameObject item = Pressable(s, holder, Names.CarriedItemPrefix + (i + 1), FirstItemCell + i,
                                        new Vector3(-1.25f + 0.5f * i, 0.0f, -0.5f), new Vector2(0.45f, 0.45f));
            s.Add<CarriedItem>(item).id = i + 1;
        }

        CharacterAnimator cook = Cook(s, root, Names.SecondCharacter, SecondCookCell, new Vector3(PhaseTwoX + 3.1f, 4.4f, 0.0f));
        GameObject hand = s.Child(cook.gameObject, "Hand", new Vector3(0.0f, -0.3f, 0.0f));
        GameObject tool = Pressable(s, hand, Names.ScatterTool, ToolCell, Vector3.zero, new Vector2(0.8f, 0.8f));
        tool.transform.position = ToolAt;
        s.Add<AudioSource>(tool).playOnAwake = false;
        ScatterTool scatter = s.Add<ScatterTool>(tool);
        scatter.scatterClip = HalvoContentAuthoring.MakeClip("Scatter", "noise", 330.0f, 1.0f);
        scatter.copyPrefab = Prefab(s, GameNamesTwoPhase.Resources.Copy);
        Helper(s, root, Names.Helper + "Two", new Vector3(PhaseTwoX - 2.6f, 3.6f, 0.0f));
    }

    static List<T> All<T>(GameObject root) where T : Component
    {
        return new List<T>(root.GetComponentsInChildren<T>(true));
    }

    static T First<T>(GameObject root) where T : Component
    {
        List<T> found = All<T>(root);
        return found.Count > 0 ? found[0] : null;
    }

    static int FramesOf(FrameAnimationSequence animation)
    {
        int frames = 0;
        if (animation != null && animation.clips != null)
            foreach (GridFrameAnimation clip in animation.clips)
                frames += clip != null ? clip.totalCells : 0;
        return frames;
    }

    // An animation of one frame ends as it starts: its completion would come before anything waits for it.
    static void RequireAnimations(SceneBuild s, FrameSequenceSprite sprite, int count, string what)
    {
        s.Require(sprite != null, what + " has no frame-sequence sprite");
        s.Require(sprite.animations != null && sprite.animations.Length >= count,
                  what + " needs " + count + " animations, it has " + (sprite.animations != null ? sprite.animations.Length : 0));
        for (int i = 0; i < count; ++i)
            s.Require(FramesOf(sprite.animations[i]) > 1, what + "'s animation " + i + " needs more than one frame");
    }

    static Transform Grandparent(Component c)
    {
        Transform parent = c.transform.parent;
        return parent != null ? parent.parent : null;
    }

    static bool HeldByCook(Component item)
    {
        Transform grandparent = Grandparent(item);
        return grandparent != null && grandparent.GetComponent<CharacterAnimator>() != null;
    }

    // What the flows find and wait for must be there: the build fails naming what is not.
    public static void Check(SceneBuild s, GameObject root)
    {
        var named = new Dictionary<string, int>();
        foreach (Transform each in s.Holder.GetComponentsInChildren<Transform>(true))
        {
            int seen;
            named.TryGetValue(each.name, out seen);
            named[each.name] = seen + 1;
        }
        foreach (string name in new[] { Names.ContainerTarget, Names.PourPosition, Names.JugEndPoint, Names.LeftDropMarker,
                                        Names.RightDropMarker, Names.PieceSounder, Names.LevelTop, Names.PhaseTwoTarget,
                                        Names.ScatterEndPoint, Names.FinishingObject, Names.FinishingDestination })
        {
            int count;
            named.TryGetValue(name, out count);
            s.Require(count == 1, "the scene needs one object named \"" + name + "\", it has " + count);
        }

        List<Camera> cameras = All<Camera>(s.Holder);
        s.Require(cameras.Count == 2, "the two phases need two cameras, the scene has " + cameras.Count);
        foreach (Camera camera in cameras)
            s.Require(camera.gameObject.tag == "MainCamera" && camera.GetComponent<AudioListener>() != null,
                      "the camera \"" + camera.name + "\" must be a main camera with its listener: the pointer goes through it");
        TwoPhaseGameController controller = First<TwoPhaseGameController>(root);
        PhaseOneController phaseOne = First<PhaseOneController>(root);
        s.Require(controller != null && phaseOne != null, "the scene needs both controllers");
        s.Require(controller.phaseOneCamera != null && controller.phaseTwoCamera != null && controller.phaseOneCamera != controller.phaseTwoCamera
                  && phaseOne.firstCamera == controller.phaseOneCamera && phaseOne.secondCamera == controller.phaseTwoCamera,
                  "the controllers need the two cameras, phase one's first");
        s.Require(controller.deliveryEffectPrefab != null, "the controller needs its delivery effect");
        s.Require(All<ParticleSoundEmitter>(root).Count == 1, "the scene needs exactly one celebration emitter");
        s.Require(All<TwoClipAnimator>(root).Count > 0, "the scene needs a helper with two clips");

        List<CarriedItem> items = All<CarriedItem>(root);
        s.Require(items.Count == TwoPhaseGameController.ItemsToDeliver,
                  "the game ends only at delivery " + TwoPhaseGameController.ItemsToDeliver + ", the scene has " + items.Count + " carried items");
        List<CarriedItemHolder> holders = All<CarriedItemHolder>(root);
        s.Require(holders.Count == 1, "the scene needs one carried-item holder");
        Transform area = holders[0].transform.FindChild(GameNamesTwoPhase.Children.HolderArea);
        s.Require(area != null && area.collider != null, "the holder needs its area child with a collider");
        foreach (CarriedItem item in items)
            s.Require(item.collider != null && item.GetComponent<InputDispatcher>() != null, "the carried item \"" + item.name + "\" cannot be pressed");

        List<IngredientDropItem> ingredients = All<IngredientDropItem>(root);
        s.Require(ingredients.Count == IngredientDropItem.IngredientsNeeded,
                  "the button is revealed only once " + IngredientDropItem.IngredientsNeeded + " ingredients are in, the scene has " + ingredients.Count);
        List<ReleasedPiece> pieces = All<ReleasedPiece>(root);
        foreach (IngredientDropItem ingredient in ingredients)
        {
            s.Require(Grandparent(ingredient) != null, "the ingredient \"" + ingredient.name + "\" needs a grandparent for its pieces");
            s.Require(pieces.Exists(p => p.id == ingredient.id), "the ingredient \"" + ingredient.name + "\" releases no piece");
        }
        foreach (ReleasedPiece piece in pieces)
            s.Require(piece.collider != null && !piece.collider.enabled && piece.rigidbody != null,
                      "the piece \"" + piece.name + "\" needs a body and a collider that waits off");

        List<PourDragItem> jugs = All<PourDragItem>(root);
        s.Require(jugs.Count == 1 && HeldByCook(jugs[0]), "the jug must be one, in a cook's hand");
        List<ScatterTool> tools = All<ScatterTool>(root);
        s.Require(tools.Count == 1 && HeldByCook(tools[0]), "the scatter tool must be one, in a cook's hand");
        s.Require(tools[0].copyPrefab != null && tools[0].audio != null, "the scatter tool needs its copy and its audio source");

        List<ProcessingSprite> processing = All<ProcessingSprite>(root);
        s.Require(processing.Count == 1, "the scene needs one processing sprite");
        RequireAnimations(s, processing[0].GetComponent<FrameSequenceSprite>(), 3, "the processing sprite");
        List<PourStreamSprite> streams = All<PourStreamSprite>(root);
        s.Require(streams.Count == 1, "the scene needs one pour stream");
        RequireAnimations(s, streams[0].GetComponent<FrameSequenceSprite>(), 1, "the pour stream");
        List<RisingLevel> levels = All<RisingLevel>(root);
        s.Require(levels.Count == 1 && levels[0].GetComponent<FrameSequenceSprite>() != null, "the scene needs one rising level with its sprite");
        List<StartButton> buttons = All<StartButton>(root);
        s.Require(buttons.Count == 1 && buttons[0].collider != null, "the scene needs one start button that can be pressed");
        RequireAnimations(s, buttons[0].GetComponent<FrameSequenceSprite>(), 1, "the start button");
        List<ButtonRevealAnimator> reveals = All<ButtonRevealAnimator>(root);
        s.Require(reveals.Count == 1 && reveals[0].animation != null && reveals[0].animation.clip != null,
                  "the start button's reveal needs its default clip");

        SoundBehavior player = First<SoundBehavior>(root);
        s.Require(player != null, "the scene needs its sound player");
        foreach (int identifier in Sounds)
        {
            string clip = GameNames.Sounds.Name(identifier);
            s.Require(System.Array.Exists(player.clips, c => c != null && c.name == clip), "the sound player lacks " + clip);
        }
    }
}
