using System;
using HalvoEngine;

// The step scene: on the root (the controller) the three panels, the character with its hand, the intro,
// the painter with its cover; the crank activity with its slots before the crank, two movers and the
// layers' receiver; the falling pieces over a silent floor; the brush, canvas and gauge; the pour target
// and serving target waiting off screen; the two bowls, the pot with its floor and two pour emitters, the
// figure, the tool, the front object, the two fillings and the bowls' crank; the celebration and the sound
// player. Fails on content a flow cannot finish.
[ContentScene(GameNames.GameTypes.MiniSteps)]
public sealed class MiniStepsScene : ContentBuilder
{
    public const int FallingPieces = 6;
    public const int PaintSide = 64;
    public const int BrushSide = 16;
    public const float PainterSize = 4.0f;
    public static readonly Vector3 PainterAt = new Vector3(0.0f, 0.0f, 0.6f);
    public static readonly Vector3 FirstBowlAt = new Vector3(-2.0f, -3.0f, -1.0f);
    public static readonly Vector3 SecondBowlAt = new Vector3(2.0f, -3.0f, -1.0f);
    public static readonly Vector3 PotAt = new Vector3(0.0f, 1.6f, 0.3f);
    public static readonly Vector3 ToolAt = new Vector3(3.0f, -1.0f, -1.5f);
    public static readonly Vector3 CrankPivotAt = new Vector3(0.0f, 0.6f, 0.2f);
    // Off screen until their steps place them (the pour target at the origin, the serving target 2.5 up).
    static readonly Vector3 Away = new Vector3(0.0f, 30.0f, 0.0f);
    static readonly int[] Sounds = { 0, 1, 3, 13, 15, 19, 20, 22, 23, 24, 25, 27, 69 };
    const int PanelCell = 62;
    const int CharacterCell = 33;
    const int FigureCell = 36;
    const int IntroCell = 60;
    const int FrameCell = 48;
    const int CoverCell = 51;
    const int TargetCell = 45;
    const int BowlCell = 44;
    const int PotCell = 46;
    const int ToolCell = 42;
    const int FrontCell = 41;
    const int FillingCell = 22;
    const int HandleCell = 50;
    const int MoverCell = 58;
    const int PieceCell = 57;
    const int GaugeCell = 49;
    // Every position frozen but x and y, every turn but about z.
    const int ScreenPlane = 56;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.42f, 0.5f, 0.58f, 1.0f));
        // The skeleton's parts go behind the scene: its dispatcher box out of the pieces' plane.
        foreach (string behind in new[] { GameNames.Children.Title, GameNames.Children.Label, GameNames.Children.Dispatcher })
        {
            Transform part = root.transform.Find(behind);
            part.localPosition = new Vector3(part.localPosition.x, part.localPosition.y, 3.0f);
        }
        // The title shrinks to a corner mark: every blended texel behind the scene costs each frame.
        Transform title = root.transform.Find(GameNames.Children.Title);
        title.localPosition = new Vector3(-3.2f, -4.6f, 3.0f);
        title.localScale = new Vector3(0.15f, 0.15f, 1.0f);
        FloorMenuParts.AnimationTimer(s);
        StepSceneController controller = s.Add<StepSceneController>(root);
        controller.piecePrefabA = Prefab(s, GameNamesSteps.Resources.PieceA);
        controller.piecePrefabB = Prefab(s, GameNamesSteps.Resources.PieceB);

        // The panels are banners across the top: a whole-screen blended quad would double every frame's fill.
        for (int p = 0; p < 3; ++p)
            s.AtlasSprite(root, new[] { GameNamesSteps.Objects.Panel0, GameNamesSteps.Objects.Panel1, GameNamesSteps.Objects.Panel2 }[p],
                          PanelCell - p, new Vector3(0.0f, 4.45f, 2.0f), new Vector2(6.0f, 1.1f), false);
        GameObject character = s.AtlasSprite(root, GameNamesSteps.Objects.Character, CharacterCell, new Vector3(2.6f, 3.6f, -1.0f),
                                             new Vector2(1.4f, 1.4f), false);
        s.Clips(character, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        s.Add<CharacterAnimator>(character);
        GameObject hand = s.Child(character, GameNamesSteps.Objects.Hand, new Vector3(-0.7f, -0.5f, -0.5f));
        s.AtlasSprite(root, GameNamesSteps.Objects.Intro, IntroCell, new Vector3(0.0f, 4.3f, -0.5f), new Vector2(3.0f, 1.0f), false);
        Painter(s, root);
        s.AtlasSprite(root, GameNamesSteps.Objects.PaintCover, CoverCell, PainterAt + new Vector3(0.0f, -2.4f, -0.3f),
                      new Vector2(PainterSize, 0.5f), false);

        Crank(s, root);
        Falling(s, root);

        s.AtlasSprite(root, GameNamesSteps.Objects.TapFrame, FrameCell, Away, new Vector2(6.0f, 0.4f), false);
        GameObject pourTarget = s.AtlasSprite(root, GameNamesSteps.Objects.PourTarget, TargetCell, Away, new Vector2(2.4f, 2.4f), true);
        pourTarget.GetComponent<MeshRenderer>().enabled = true;
        GameObject serving = s.AtlasSprite(root, GameNamesSteps.Objects.ServingTarget, TargetCell, Away, new Vector2(3.0f, 1.6f), true);
        serving.transform.localPosition = Away + new Vector3(0.0f, 5.0f, 0.0f);
        foreach (GameObject target in new[] { pourTarget, serving })
            target.GetComponent<BoxCollider>().center = new Vector3(0.0f, 0.0f, 0.4f);
        foreach (var bowl in new[] { new { name = GameNamesSteps.Objects.FirstBowl, at = FirstBowlAt },
                                     new { name = GameNamesSteps.Objects.SecondBowl, at = SecondBowlAt } })
        {
            GameObject made = s.AtlasSprite(root, bowl.name, BowlCell, bowl.at, new Vector2(1.4f, 1.0f), true);
            s.Add<InputDispatcher>(made);
        }
        s.AtlasSprite(root, GameNamesSteps.Objects.Pot, PotCell, PotAt, new Vector2(3.0f, 1.6f), false);
        // The poured pieces fall onto the pot's floor, which spans every place the pour puts them.
        GameObject floor = s.Child(root, GameNamesSteps.Objects.PotFloor, PotAt + new Vector3(-1.25f, -1.0f, 0.0f));
        s.Add<BoxCollider>(floor).size = new Vector3(9.0f, 0.4f, 2.0f);
        s.Emitter(root, GameNamesSteps.Objects.PourEmitter1, PotAt + new Vector3(-0.4f, 1.0f, -0.5f));
        s.Emitter(root, GameNamesSteps.Objects.PourEmitter2, PotAt + new Vector3(0.4f, 1.0f, -0.5f));
        GameObject figure = s.AtlasSprite(root, GameNamesSteps.Objects.Figure, FigureCell, new Vector3(-2.6f, 3.6f, -1.0f),
                                          new Vector2(1.2f, 1.2f), false);
        s.Clips(figure, s.EventClip(GameNamesFoundations.Clips.FirstClip, 1.0f), s.EventClip(GameNamesFoundations.Clips.SecondClip, 1.0f));
        s.Add<TwoClipAnimator>(figure);
        GameObject tool = s.AtlasSprite(root, GameNamesSteps.Objects.Tool, ToolCell, ToolAt, new Vector2(0.5f, 1.4f), true);
        s.Add<InputDispatcher>(tool);
        s.AtlasSprite(root, GameNamesSteps.Objects.Front, FrontCell, PotAt + new Vector3(0.0f, -0.6f, -0.2f), new Vector2(3.0f, 0.5f), false);
        foreach (var filling in new[] { new { name = GameNamesSteps.Objects.FirstFilling, x = -0.5f },
                                        new { name = GameNamesSteps.Objects.SecondFilling, x = 0.5f } })
        {
            GameObject made = s.AtlasSprite(root, filling.name, FillingCell, CrankPivotAt + new Vector3(filling.x, 0.0f, -0.3f),
                                            new Vector2(0.9f, 0.9f), false);
            made.GetComponent<MeshRenderer>().enabled = false;
        }
        s.AtlasSprite(root, GameNamesSteps.Objects.CrankPivot, HandleCell - 3, CrankPivotAt, new Vector2(1.0f, 1.0f), false);
        s.AtlasSprite(root, GameNamesSteps.Objects.CrankHandle, HandleCell, CrankPivotAt + new Vector3(0.0f, 4.0f, -0.5f),
                      new Vector2(0.8f, 0.8f), false);

        GameObject sparkle = s.Child(root, GameNamesSteps.Objects.Sparkle, new Vector3(0.0f, 0.0f, -3.0f));
        ParticleEmitter emitter = sparkle.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
        if (emitter == null)
            throw new ContentBuildException(s.Name + ": no particle emitter on the celebration");
        emitter.emit = false;
        s.Add<ParticleAnimator>(sparkle);
        Renderer shown = sparkle.AddComponent("ParticleRenderer") as Renderer;
        if (shown != null)
            shown.sharedMaterial = ContentAssets.AtlasMaterial;
        s.Add<ParticleSoundEmitter>(sparkle);

        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, MiniKitchenScene.MusicChild, Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(sounds);
        var clips = new AudioClip[Sounds.Length];
        for (int i = 0; i < Sounds.Length; ++i)
            clips[i] = SceneBuild.Effect(Sounds[i]);
        player.clips = clips;
        Check(s, root, hand);
    }

    static GameObject Prefab(SceneBuild s, string path)
    {
        GameObject prefab;
        if (!ContentAssets.Prefabs.TryGetValue(path, out prefab))
            throw new ContentBuildException(s.Name + ": no prefab " + path);
        return prefab;
    }

    // The crank activity with the slot sequence prefab (its final piece the crank assembly), its two movers
    // at their homes and the layers' receiver. The bag takes the movers as it starts, so they ride its
    // quarter turn from below the slots to the right edge before they travel to the marks. The second mover
    // takes presses only from its arrival at its mark: before that it has no bag to squeeze.
    static void Crank(SceneBuild s, GameObject root)
    {
        GameObject activity = s.Child(root, GameNamesSteps.Objects.CrankActivity, Vector3.zero);
        GameObject slots = Prefab(s, GameNamesSteps.Resources.CrankSlots);
        StepPrefabs.CheckSlots(s, slots, GameNamesSteps.Resources.CrankSlots);
        s.Add<StepCrankActivity>(activity).crank = slots;
        s.AtlasSprite(root, GameNamesSteps.Objects.FirstMover, MoverCell, new Vector3(-0.7f, -2.4f, -1.2f), new Vector2(0.7f, 0.7f), false)
            .AddComponent<FirstMover>();
        GameObject second = s.AtlasSprite(root, GameNamesSteps.Objects.SecondMover, MoverCell + 1, new Vector3(0.7f, -2.4f, -1.2f),
                                          new Vector2(0.8f, 0.8f), true);
        second.GetComponent<BoxCollider>().enabled = false;
        s.Add<InputDispatcher>(second);
        s.Add<AudioSource>(second).playOnAwake = false;
        s.Clips(second, s.EventClip(GameNamesSteps.Clips.Squeeze, 0.25f));
        s.Add<SecondMover>(second).pressClip = SceneBuild.Effect(21);
        s.Child(root, GameNamesSteps.Shared.LayerReceiver, Vector3.zero);
    }

    // The pieces fall from above onto the silent floor and stay in the screen plane; walls keep them in view.
    static void Falling(SceneBuild s, GameObject root)
    {
        GameObject floor = s.Child(root, GameNamesSteps.Shared.SilentSurface, new Vector3(0.0f, -4.8f, 0.0f));
        s.Add<BoxCollider>(floor).size = new Vector3(8.0f, 0.4f, 2.0f);
        GameObject walls = s.Child(root, GameNamesSteps.Objects.Walls, Vector3.zero);
        foreach (float x in new[] { -3.9f, 3.9f })
            s.Add<BoxCollider>(s.Child(walls, GameNamesSteps.Objects.Walls, new Vector3(x, 0.0f, 0.0f))).size = new Vector3(0.4f, 12.0f, 2.0f);
        for (int i = 0; i < FallingPieces; ++i)
        {
            GameObject piece = s.AtlasSprite(root, GameNamesSteps.Objects.FallingPiecePrefix + (i + 1), PieceCell,
                                             new Vector3(-2.5f + i, 6.0f + 0.7f * i, 0.0f), new Vector2(0.7f, 0.7f), false);
            CapsuleCollider capsule = s.Add<CapsuleCollider>(piece);
            capsule.radius = 0.35f;
            capsule.height = 0.7f;
            s.Add<Rigidbody>(piece).constraints = (RigidbodyConstraints)ScreenPlane;
            s.Add<AudioSource>(piece).playOnAwake = false;
            s.Add<FallingPiece>(piece);
        }
    }

    static bool InCircle(int x, int y, int side, float radius)
    {
        float dx = x + 0.5f - side * 0.5f;
        float dy = y + 0.5f - side * 0.5f;
        return dx * dx + dy * dy <= radius * radius;
    }

    // The painter's sprite shows the whole paint texture; the brush body without gravity, its collider a
    // trigger so it slides over the pieces, the canvas at the sprite's centre, the gauge above.
    static void Painter(SceneBuild s, GameObject root)
    {
        GameObject painter = s.Child(root, GameNamesSteps.Objects.Painter, PainterAt);
        Texture2D paint = SceneBuild.Texture("Steps Paint", PaintSide, (x, y) => Color.white);
        Texture2D mask = SceneBuild.Texture("Steps Mask", PaintSide, (x, y) => new Color(1.0f, 1.0f, 1.0f, InCircle(x, y, PaintSide, 28.0f) ? 1.0f : 0.0f));
        Texture2D brush = SceneBuild.Texture("Steps Brush", BrushSide, (x, y) => InCircle(x, y, BrushSide, 8.0f) ? Color.white : new Color(1.0f, 1.0f, 0.0f, 0.0f));
        CheckPainterTextures(s, paint, mask, brush);
        // The painter only ever writes opaque colours, so a paint texture that starts opaque stays so.
        string shader = ContentAssets.IsOpaqueTexture(paint)
            ? ContentAssets.OpaqueShader(GameNamesSteps.Properties.PainterShader, "Game/TiltPainted Opaque")
            : GameNamesSteps.Properties.PainterShader;
        Material material = HalvoContentAuthoring.MakeMaterial("Steps Painted", shader, paint);
        if (material == null)
            throw new ContentBuildException(s.Name + ": the painted material could not be made");
        HalvoContentAuthoring.SetMaterialTexture(material, GameNamesSteps.Properties.PaintTexture, paint);
        HalvoContentAuthoring.SetMaterialTexture(material, GameNamesSteps.Properties.MaskTexture, mask);
        HalvoContentAuthoring.SetMaterialTexture(material, GameNamesSteps.Properties.BrushTexture, brush);
        s.Add<MeshFilter>(painter);
        s.Add<MeshRenderer>(painter).sharedMaterial = material;
        CompositeSpriteControl sprite = s.Add<CompositeSpriteControl>(painter);
        var definition = new AnimationDefinition("Painted");
        definition.frameRate = 1.0f;
        definition.texturePaths = new[] { "Painted/0" };
        var whole = new SpriteFrameRecord();
        whole.uvRectangle = new Rect(0.0f, 0.0f, 1.0f, 1.0f);
        definition.frameRecords = new[] { whole };
        sprite.definitions = new[] { definition };
        sprite.staticFrameRecord = whole;
        sprite.width = PainterSize;
        sprite.height = PainterSize;
        s.Add<TiltPainter>(painter).spawnPrefab = Prefab(s, GameNamesSteps.Resources.Sparkle);

        GameObject body = s.AtlasSprite(root, GameNamesSteps.Shared.Brush, GaugeCell, PainterAt + new Vector3(0.0f, 0.0f, -0.4f),
                                        new Vector2(0.5f, 0.5f), true);
        body.GetComponent<BoxCollider>().isTrigger = true;
        Rigidbody rigid = s.Add<Rigidbody>(body);
        rigid.useGravity = false;
        rigid.constraints = (RigidbodyConstraints)(ScreenPlane | 64);
        s.Child(root, GameNamesSteps.Shared.Canvas, PainterAt);
        s.AtlasSprite(root, GameNamesSteps.Shared.Gauge, GaugeCell, new Vector3(-2.8f, 2.6f, -0.5f), new Vector2(0.8f, 0.8f), false);
    }

    // The painter reads and writes its textures pixel by pixel and is done once nine tenths of the mask's
    // shape is painted: each texture must be readable, the mask of the painted texture's size, holding
    // paintable pixels (a clear mask never finishes), and the brush square with pixels that paint.
    public static void CheckPainterTextures(SceneBuild s, Texture2D paint, Texture2D mask, Texture2D brush)
    {
        foreach (Texture2D texture in new[] { paint, mask, brush })
        {
            bool readable = texture != null && texture.width > 0 && texture.height > 0;
            try
            {
                if (readable)
                    texture.GetPixel(0, 0);
            }
            catch (HalvoException)
            {
                readable = false;
            }
            if (!readable)
                throw new ContentBuildException(s.Name + ": the painter's texture \"" + (texture != null ? texture.name : "none") +
                                                "\" is not readable");
        }
        if (mask.width != paint.width || mask.height != paint.height)
            throw new ContentBuildException(s.Name + ": the painter's mask is not the painted texture's size");
        int paintable = 0;
        Color[] alpha = mask.GetPixels(0, 0, mask.width, mask.height);
        for (int i = 0; i < alpha.Length; ++i)
            if (alpha[i].a != 0.0f)
                ++paintable;
        if (paintable == 0)
            throw new ContentBuildException(s.Name + ": the painter's mask is fully transparent, so the painting could never finish");
        bool paints = false;
        Color[] shape = brush.GetPixels(0, 0, brush.width, brush.height);
        for (int i = 0; i < shape.Length && !paints; ++i)
            paints = shape[i].b > 0.0f;
        if (!paints || brush.width != brush.height || brush.width < 2)
            throw new ContentBuildException(s.Name + ": the painter's brush is not a square that paints");
    }

    // Every object a step looks up is there, the pieces' prefabs carry what the steps set on them, and the
    // falling pieces can be tapped.
    static void Check(SceneBuild s, GameObject root, GameObject hand)
    {
        foreach (string name in new[] { GameNamesSteps.Objects.Panel0, GameNamesSteps.Objects.Panel1, GameNamesSteps.Objects.Panel2,
                                        GameNamesSteps.Objects.Character, GameNamesSteps.Objects.Intro, GameNamesSteps.Objects.Painter,
                                        GameNamesSteps.Objects.PaintCover })
            if (root.transform.Find(name) == null)
                throw new ContentBuildException(s.Name + ": the root lacks its child \"" + name + "\"");
        if (hand.transform.parent == null || hand.transform.parent.name != GameNamesSteps.Objects.Character)
            throw new ContentBuildException(s.Name + ": the hand is not the character's");
        StepSceneController controller = root.GetComponent<StepSceneController>();
        GameObject a = controller.piecePrefabA;
        GameObject b = controller.piecePrefabB;
        if (a == null || a.GetComponent<Rigidbody>() == null || a.GetComponent<SpriteControl>() == null)
            throw new ContentBuildException(s.Name + ": the first bowl's piece needs a body and a sprite");
        foreach (string part in new[] { GameNamesSteps.Objects.PiecePart1, GameNamesSteps.Objects.PiecePart2 })
        {
            Transform child = a.transform.Find(part);
            if (child == null || child.GetComponent<Renderer>() == null || child.GetComponent<SpriteControl>() == null)
                throw new ContentBuildException(s.Name + ": the first bowl's piece lacks its part \"" + part + "\" with a sprite");
        }
        if (b == null || b.GetComponent<Rigidbody>() == null || b.GetComponent<CapsuleCollider>() == null)
            throw new ContentBuildException(s.Name + ": the second bowl's piece needs a body and a capsule");
        foreach (FallingPiece piece in root.GetComponentsInChildren<FallingPiece>(true))
            if (piece.GetComponent<CapsuleCollider>() == null || piece.GetComponent<Rigidbody>() == null)
                throw new ContentBuildException(s.Name + ": the falling piece " + piece.name + " cannot be tapped without its capsule and body");
    }
}
