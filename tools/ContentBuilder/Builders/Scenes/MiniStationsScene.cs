using System;
using System.Collections.Generic;
using HalvoEngine;

// The four-station scene: four stations side by side, 30 units apart, each under its own camera (the
// skeleton's for the first; the others wait off, all tagged as the main camera so the enabled one is it):
// the crank station with the two movers and the layers' receiver; the gravity drop game (asleep) with its
// falling pieces in a walled pit on a silent floor, and two bumpers; the tilt-painting station (asleep) with
// its figure, its painter child (readable paint, brush and mask textures, the finish value), the brush body,
// canvas and gauge, the bowl below the painter, the container of decorated pieces, the stream and sparkle,
// the pot and the cook holding the spoon; the final station (asleep) with its presenter, the container and
// its fillings on the final crank's followers, the crank (asleep) and two delivery items. The controller,
// the one effect and the sound player. Fails on content a flow cannot finish.
[ContentScene(GameNames.GameTypes.MiniStations)]
public sealed class MiniStationsScene : ContentBuilder
{
    public const float StationSpacing = 30.0f;
    public const int FallingPieces = 20;
    const int PiecesPerRow = 10;
    public const int ContainerPieces = 5;
    public const int PaintSide = 64;
    public const int BrushSide = 16;
    const int MoverCell = 18;
    const int PieceCell = 19;
    const int BumperCell = 20;
    const int FigureCell = 21;
    const int ContainerCell = 24;
    const int BowlCell = 25;
    const int DecalCell = 27;
    const int PotCell = 28;
    const int CookCell = 29;
    const int SpoonCell = 30;
    const int ItemCell = 31;
    const int FillingCell = 33;
    const int DeliveryContainerCell = 35;
    const int FloorCell = 36;
    const int BrushCell = 37;
    static readonly int[] Sounds = { 0, 1, 3, 4, 15, 19, 20, 22, 23, 27, 44, 86 };
    public static readonly Vector3 BowlAt = new Vector3(0.0f, -2.4f, -0.6f);
    public static readonly Vector2 BowlSize = new Vector2(2.6f, 1.4f);
    public static readonly Vector3 ContainerAt = new Vector3(-2.9f, 2.8f, -1.5f);
    public static readonly Vector3 PainterAt = new Vector3(0.0f, 1.6f, 0.0f);
    public static readonly Vector2 PainterSize = new Vector2(3.6f, 3.6f);
    public static readonly Vector3 DeliveryContainerAt = new Vector3(0.0f, -0.4f, 0.0f);
    public static readonly Vector2 DeliveryContainerSize = new Vector2(3.0f, 2.0f);

    // A shader showing the paint texture, with the mask and brush textures and the finish value the painter
    // reads and sets.
    public const string PainterShader = "Shader \"Game/TiltPainted\" {\n" +
        "Properties {\n" +
        "    _PaintTex (\"Paint\", 2D) = \"white\" {}\n" +
        "    _MaskTex (\"Mask\", 2D) = \"white\" {}\n" +
        "    _BrushTex (\"Brush\", 2D) = \"white\" {}\n" +
        "    _Finish (\"Finish\", Float) = 0\n" +
        "}\n" +
        "SubShader {\n" +
        "    Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" }\n" +
        "    Lighting Off Cull Off ZWrite Off Fog { Mode Off }\n" +
        "    Blend SrcAlpha OneMinusSrcAlpha\n" +
        "    BindChannels { Bind \"vertex\", vertex Bind \"TexCoord\", texcoord }\n" +
        "    Pass { SetTexture [_PaintTex] { combine texture } }\n" +
        "}\n" +
        "}\n";

    static float StationX(int station)
    {
        return StationSpacing * station;
    }

    static GameObject Prefab(SceneBuild s, string path)
    {
        GameObject prefab;
        if (!ContentAssets.Prefabs.TryGetValue(path, out prefab))
            throw new ContentBuildException(s.Name + ": no prefab " + path);
        return prefab;
    }

    static CompositeSpriteControl Sprite(SceneBuild s, GameObject parent, string name, Vector3 at, Vector2 size, int cell, int animations = 1)
    {
        GameObject holder = s.Child(parent, name, at);
        var cells = new int[animations][];
        for (int a = 0; a < animations; ++a)
            cells[a] = SceneBuild.Run(cell + a, 4);
        return MiniKitchenScene.SpriteOn(s, holder, size, 8.0f, cells);
    }

    static GameObject Animated(SceneBuild s, GameObject holder, params string[] clips)
    {
        var made = new AnimationClip[clips.Length];
        for (int i = 0; i < clips.Length; ++i)
            made[i] = s.EventClip(clips[i], 1.0f);
        s.Clips(holder, made);
        return holder;
    }

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.56f, 0.6f, 1.0f));
        foreach (string behind in new[] { GameNames.Children.Title, GameNames.Children.Label, GameNames.Children.Dispatcher })
        {
            Transform part = root.transform.Find(behind);
            part.localPosition = new Vector3(part.localPosition.x, part.localPosition.y, 2.0f);
        }

        var cameras = new Camera[4];
        GameObject first = s.Holder.transform.Find(GameNames.Children.Camera).gameObject;
        first.name = GameNamesStations.Objects.CameraPrefix + 0;
        s.Add<AudioListener>(first);
        cameras[0] = first.GetComponent<Camera>();
        for (int i = 1; i < 4; ++i)
        {
            Camera view = s.MainCamera(new Color(0.4f + 0.05f * i, 0.56f, 0.6f - 0.05f * i, 1.0f));
            view.gameObject.name = GameNamesStations.Objects.CameraPrefix + i;
            view.transform.localPosition = new Vector3(StationX(i), 0.0f, -10.0f);
            view.enabled = false;
            cameras[i] = view;
        }

        GameObject controllerHolder = s.Child(root, GameNamesStations.Objects.Controller, Vector3.zero);
        StationSequenceController controller = s.Add<StationSequenceController>(controllerHolder);
        controller.camera0 = cameras[0];
        controller.camera1 = cameras[1];
        controller.camera2 = cameras[2];
        controller.camera3 = cameras[3];
        GameObject effect = s.Child(root, GameNamesStations.Objects.Effect, new Vector3(0.0f, 0.0f, -3.0f));
        s.ParticlesOn(effect);
        s.Add<ParticleSoundEmitter>(effect);

        BuildCrank(s, root);
        BuildGravity(s, root);
        BuildPainting(s, root);
        BuildFinal(s, root);

        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, MiniKitchenScene.MusicChild, Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(sounds);
        var clips = new AudioClip[Sounds.Length];
        for (int i = 0; i < Sounds.Length; ++i)
            clips[i] = SceneBuild.Effect(Sounds[i]);
        player.clips = clips;
        Check(s, root);
    }

    static void BuildCrank(SceneBuild s, GameObject root)
    {
        GameObject holder = s.Child(root, GameNamesStations.Objects.CrankStation, new Vector3(StationX(0), 0.0f, 0.0f));
        s.Add<CrankStation>(holder).crank = Prefab(s, GameNamesStations.Resources.CrankAssembly);
        s.Child(root, GameNamesSteps.Shared.LayerReceiver, new Vector3(StationX(0), 0.0f, -0.1f));
        CompositeSpriteControl firstMover = Sprite(s, root, GameNamesStations.Parts.FirstMover, new Vector3(StationX(0) - 2.2f, -3.4f, -1.0f),
                                                   new Vector2(0.9f, 0.9f), MoverCell);
        s.Add<FirstMover>(firstMover.gameObject);
        CompositeSpriteControl secondMover = Sprite(s, root, GameNamesStations.Parts.SecondMover, new Vector3(StationX(0) + 2.2f, -3.4f, -1.0f),
                                                    new Vector2(0.9f, 0.9f), MoverCell + 1);
        GameObject second = secondMover.gameObject;
        s.Pressable(second, new Vector2(0.9f, 0.9f));
        s.Add<AudioSource>(second).playOnAwake = false;
        Animated(s, second, GameNamesStations.Parts.Squeeze);
        s.Add<SecondMover>(second).pressClip = SceneBuild.Effect(4);
    }

    static void BuildGravity(SceneBuild s, GameObject root)
    {
        float x = StationX(1);
        GameObject holder = s.Child(root, GameNamesStations.Objects.GravityGame, new Vector3(x, 0.0f, 0.0f));
        GravityDropGame game = s.Add<GravityDropGame>(holder);
        game.copyPrefab = Prefab(s, GameNamesStations.Resources.PieceCopy);
        game.enabled = false;
        // The pit: a silent floor and two walls, the pieces resting on the floor before the game wakes.
        GameObject floor = s.AtlasSprite(root, GameNamesSteps.Shared.SilentSurface, FloorCell, new Vector3(x, -4.4f, 0.0f),
                                         new Vector2(7.4f, 0.6f), false);
        s.Add<BoxCollider>(floor).size = new Vector3(7.4f, 0.6f, 12.0f);
        for (int w = 0; w < 2; ++w)
        {
            GameObject wall = s.Child(root, GameNamesStations.Parts.WallPrefix + (w + 1), new Vector3(x + (w == 0 ? -3.9f : 3.9f), 0.0f, 0.0f));
            s.Add<BoxCollider>(wall).size = new Vector3(0.4f, 10.0f, 12.0f);
        }
        for (int b = 0; b < 2; ++b)
        {
            GameObject bumper = s.AtlasSprite(root, GameNamesStations.Parts.BumperPrefix + (b + 1), BumperCell,
                                              new Vector3(x + (b == 0 ? -1.6f : 1.6f), -1.0f + 1.2f * b, 0.0f), new Vector2(0.8f, 0.3f), false);
            s.Add<BoxCollider>(bumper).size = new Vector3(0.8f, 0.3f, 2.0f);
            s.Add<ProximityPush>(bumper);
        }
        for (int i = 0; i < FallingPieces; ++i)
        {
            CompositeSpriteControl sprite = Sprite(s, root, GameNamesStations.Parts.FallingPiecePrefix + (i + 1),
                                                   new Vector3(x - 3.15f + 0.7f * (i % PiecesPerRow), 1.5f + 0.9f * (i / PiecesPerRow) + 0.1f * (i % 3), 0.0f), new Vector2(0.7f, 0.7f), PieceCell);
            GameObject piece = sprite.gameObject;
            CapsuleCollider capsule = s.Add<CapsuleCollider>(piece);
            capsule.radius = StationsPrefabs.CopyRadius;
            capsule.height = 2.0f * StationsPrefabs.CopyRadius;
            Rigidbody body = s.Add<Rigidbody>(piece);
            body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotationX | RigidbodyConstraints.FreezeRotationY;
            s.Add<FallingPiece>(piece);
        }
    }

    static bool InDisc(int x, int y, int side)
    {
        float dx = x + 0.5f - side * 0.5f;
        float dy = y + 0.5f - side * 0.5f;
        return dx * dx + dy * dy <= side * side * 0.25f;
    }

    public static Material PainterMaterial(SceneBuild s, Texture2D paint, Texture2D mask, Texture2D brush)
    {
        CheckPainterTextures(s, paint, mask, brush);
        // The painter only ever writes opaque colours, so a paint texture that starts opaque stays so.
        string shader = ContentAssets.IsOpaqueTexture(paint) ? ContentAssets.OpaqueShader(PainterShader, "Game/TiltPainted Opaque")
                                                             : PainterShader;
        Material material = HalvoContentAuthoring.MakeMaterial("Stations Painted", shader, paint);
        if (material == null)
            throw new ContentBuildException(s.Name + ": the painted material could not be made");
        HalvoContentAuthoring.SetMaterialTexture(material, GameNamesSteps.Properties.PaintTexture, paint);
        HalvoContentAuthoring.SetMaterialTexture(material, GameNamesSteps.Properties.MaskTexture, mask);
        HalvoContentAuthoring.SetMaterialTexture(material, GameNamesSteps.Properties.BrushTexture, brush);
        return material;
    }

    static void BuildPainting(SceneBuild s, GameObject root)
    {
        float x = StationX(2);
        GameObject holder = s.Child(root, GameNamesStations.Objects.PaintStation, new Vector3(x, 0.0f, 0.0f));
        TiltPaintStation station = s.Add<TiltPaintStation>(holder);
        station.introClip = HalvoContentAuthoring.MakeClip("Stations Intro", "sine", 392.0f, 1.0f);
        station.loopClip = HalvoContentAuthoring.MakeClip("Stations Loop", "sine", 330.0f, 2.0f);
        station.enabled = false;

        CompositeSpriteControl figure = Sprite(s, holder, GameNamesStations.Children.Figure, new Vector3(2.8f, 4.2f, -0.5f),
                                               new Vector2(1.0f, 1.0f), FigureCell);
        Animated(s, figure.gameObject, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
        s.Add<TwoClipAnimator>(figure.gameObject);

        // The painter: a sprite showing the whole paint texture, its shape a disc of the mask.
        GameObject painted = s.Child(holder, GameNamesStations.Children.Painter, PainterAt);
        s.Add<MeshFilter>(painted);
        Texture2D paint = SceneBuild.Texture("Stations Paint", PaintSide, (px, py) => Color.white);
        Texture2D mask = SceneBuild.Texture("Stations Mask", PaintSide, (px, py) => new Color(1.0f, 1.0f, 1.0f, InDisc(px, py, PaintSide) ? 1.0f : 0.0f));
        Texture2D brush = SceneBuild.Texture("Stations Brush", BrushSide, (px, py) => InDisc(px, py, BrushSide) ? Color.white : new Color(1.0f, 1.0f, 0.0f, 0.0f));
        s.Add<MeshRenderer>(painted).sharedMaterial = PainterMaterial(s, paint, mask, brush);
        CompositeSpriteControl paintedSprite = s.Add<CompositeSpriteControl>(painted);
        var whole = new SpriteFrameRecord();
        whole.uvRectangle = new Rect(0.0f, 0.0f, 1.0f, 1.0f);
        paintedSprite.staticFrameRecord = whole;
        paintedSprite.width = PainterSize.x;
        paintedSprite.height = PainterSize.y;
        TiltPainter painter = s.Add<TiltPainter>(painted);
        painter.spawnPrefab = Prefab(s, GameNamesStations.Resources.Spark);
        painter.enabled = false;
        GameObject brushBody = s.AtlasSprite(root, GameNamesSteps.Shared.Brush, BrushCell, new Vector3(x, PainterAt.y, -0.8f),
                                             new Vector2(0.5f, 0.5f), false);
        Rigidbody body = s.Add<Rigidbody>(brushBody);
        body.useGravity = false;
        body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotation;
        BoxCollider brushBox = s.Add<BoxCollider>(brushBody);
        brushBox.size = new Vector3(0.5f, 0.5f, 0.2f);
        brushBox.isTrigger = true;
        s.Child(root, GameNamesSteps.Shared.Canvas, new Vector3(x, PainterAt.y, 0.0f));
        s.AtlasSprite(root, GameNamesSteps.Shared.Gauge, FloorCell, new Vector3(x - 3.0f, 4.4f, -0.5f), new Vector2(1.0f, 0.3f), false);

        // The bowl below the painter child, so the pieces it takes play their last animation with the station.
        GameObject bowl = s.AtlasSprite(painted, GameNamesStations.Objects.Bowl, BowlCell, BowlAt - PainterAt, BowlSize, true);
        s.Child(bowl, GameNamesStations.Children.BowlArea, new Vector3(0.0f, 0.0f, -0.3f));
        s.Add<DropBowl>(bowl);

        GameObject container = Sprite(s, root, GameNamesStations.Objects.Container, new Vector3(x, 0.0f, 0.0f) + ContainerAt,
                                      new Vector2(1.4f, 1.2f), ContainerCell).gameObject;
        s.Pressable(container, new Vector2(1.4f, 1.2f));
        s.Add<PouringContainer>(container);
        for (int i = 0; i < ContainerPieces; ++i)
        {
            CompositeSpriteControl piece = Sprite(s, container, GameNamesStations.Objects.PiecePrefix + (i + 1),
                                                  new Vector3(-0.5f + 0.25f * i, 0.1f, -0.1f), new Vector2(0.4f, 0.4f), PieceCell);
            BoxCollider box = s.Add<BoxCollider>(piece.gameObject);
            box.size = new Vector3(0.4f, 0.4f, 0.2f);
            box.enabled = false;
            s.Add<ContainerPiece>(piece.gameObject);
            for (int d = 0; d < 2; ++d)
            {
                CompositeSpriteControl decal = Sprite(s, piece.gameObject, GameNamesStations.Objects.DecalPrefix + (d + 1),
                                                      new Vector3(-0.08f + 0.16f * d, 0.05f, -0.05f), new Vector2(0.15f, 0.15f), DecalCell, 2);
                s.Add<SpotDecal>(decal.gameObject);
            }
        }
        GameObject stream = s.Child(root, GameNamesStations.Objects.Stream, new Vector3(x, 0.0f, 0.0f) + BowlAt + new Vector3(0.0f, 1.0f, -0.6f));
        s.ParticlesOn(stream);
        s.Add<ParticleSwitch>(stream);
        GameObject sparkle = s.Child(root, GameNamesStations.Objects.Sparkle, new Vector3(x, 0.0f, 0.0f) + BowlAt + new Vector3(0.0f, 0.8f, -0.7f));
        s.ParticlesOn(sparkle);
        s.Add<SparkleBurst>(sparkle);

        s.AtlasSprite(root, GameNamesStations.Objects.Pot, PotCell, new Vector3(x + 2.9f, 2.0f, -0.7f), new Vector2(1.0f, 0.8f), false);
        GameObject cook = s.AtlasSprite(root, GameNamesStations.Objects.Character, CookCell, new Vector3(x + 2.7f, -3.8f, -1.0f),
                                        new Vector2(1.4f, 1.4f), false);
        s.Clips(cook, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        // Awake from the start: a spoon taken before the station wakes the cook finds it ready to react.
        s.Add<CharacterAnimator>(cook);
        GameObject spoon = s.AtlasSprite(cook, GameNamesStations.Objects.StirringTool, SpoonCell, new Vector3(-0.6f, 0.4f, -0.5f),
                                         new Vector2(0.5f, 1.4f), true);
        s.Add<InputDispatcher>(spoon);
        s.Add<StirringTool>(spoon);
    }

    static void BuildFinal(SceneBuild s, GameObject root)
    {
        float x = StationX(3);
        GameObject holder = s.Child(root, GameNamesStations.Objects.FinalStation, new Vector3(x, 0.0f, 0.0f));
        s.ParticlesOn(holder);
        s.Add<ParticleSwitch>(holder);
        DeliveryCrankStation station = s.Add<DeliveryCrankStation>(holder);
        station.enabled = false;
        CompositeSpriteControl presenter = Sprite(s, holder, GameNamesStations.Children.Presenter, new Vector3(-2.6f, 3.8f, -0.5f),
                                                  new Vector2(1.2f, 1.2f), FigureCell + 1);
        Animated(s, presenter.gameObject, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
        s.Add<TwoClipAnimator>(presenter.gameObject);

        GameObject container = s.AtlasSprite(root, GameNamesStations.Objects.DeliveryContainer, DeliveryContainerCell,
                                             new Vector3(x, 0.0f, 0.0f) + DeliveryContainerAt, DeliveryContainerSize, true);
        s.Add<DeliveryContainer>(container);
        // The final crank turns the two fillings: they hang on its followers, around its pivot in the container.
        GameObject pivot = StationsPrefabs.Pivot(s, root, new Vector3(x, 0.0f, -0.2f) + DeliveryContainerAt);
        string[] fillings = { GameNamesStations.Objects.FirstFilling, GameNamesStations.Objects.SecondFilling };
        string[] followers = { GameNamesSteps.Shared.CrankFollowerA, GameNamesSteps.Shared.CrankFollowerB };
        for (int f = 0; f < 2; ++f)
        {
            GameObject follower = s.Child(root, followers[f], pivot.transform.localPosition + new Vector3(0.0f, 0.0f, -0.1f));
            CompositeSpriteControl filling = Sprite(s, follower, fillings[f], new Vector3(f == 0 ? -0.6f : 0.6f, 0.0f, -0.1f),
                                                    new Vector2(0.9f, 0.9f), FillingCell + f);
            filling.hideAtStart = true;
        }
        GameObject handle = StationsPrefabs.Handle(s, root, GameNamesStations.Parts.FinalHandle,
                                                   pivot.transform.localPosition + new Vector3(0.0f, 4.0f, -0.5f));
        handle.GetComponent<DragRotator>().enabled = false;

        string[] items = { GameNamesStations.Objects.FirstItem, GameNamesStations.Objects.SecondItem };
        for (int i = 0; i < 2; ++i)
        {
            CompositeSpriteControl item = Sprite(s, root, items[i], new Vector3(x + (i == 0 ? -2.0f : 2.0f), -3.6f, -1.0f),
                                                 new Vector2(1.0f, 1.0f), ItemCell + i);
            s.Pressable(item.gameObject, new Vector2(1.0f, 1.0f));
            s.Add<DeliveryItem>(item.gameObject);
        }
    }

    // What the flows need: one of each station, the controller's four cameras, one effect; the crank
    // station's assembly and movers; falling pieces the taps can hit and a copy with a capsule; the painter's
    // textures, its brush, canvas and gauge, one container of decorated pieces over one bowl with its area,
    // one spoon in a character's hand and the pot; the final station's container with both fillings, its
    // crank and exactly two delivery items (it waits for exactly two).
    public static void Check(SceneBuild s, GameObject root)
    {
        One<StationSequenceController>(s, root, "a station sequence controller");
        One<CrankStation>(s, root, "a crank station");
        One<GravityDropGame>(s, root, "a gravity drop game");
        One<TiltPaintStation>(s, root, "a tilt-painting station");
        One<DeliveryCrankStation>(s, root, "a final station");
        One<ParticleSoundEmitter>(s, root, "an effect");
        One<SoundBehavior>(s, root, "a sound player");
        StationSequenceController controller = First<StationSequenceController>(root);
        foreach (Camera view in new[] { controller.camera0, controller.camera1, controller.camera2, controller.camera3 })
            if (view == null || view.gameObject.tag != "MainCamera")
                throw new ContentBuildException(s.Name + ": the controller needs four station cameras tagged as the main camera");

        CrankStation crank = First<CrankStation>(root);
        if (crank.crank == null)
            throw new ContentBuildException(s.Name + ": the crank station has no assembly to put in");
        StationsPrefabs.CheckAssembly(s, crank.crank, "the crank station's assembly");
        One<FirstMover>(s, root, "a first mover");
        One<SecondMover>(s, root, "a second mover");
        SecondMover second = First<SecondMover>(root);
        if (second.GetComponent<Collider>() == null || second.GetComponent<AudioSource>() == null || second.GetComponent<Animation>() == null ||
            second.GetComponent<Animation>().clip == null || second.GetComponent<InputDispatcher>() == null)
            throw new ContentBuildException(s.Name + ": the second mover needs a collider, a dispatcher, a source and a default clip");
        if (root.transform.Find(GameNamesSteps.Shared.LayerReceiver) == null)
            throw new ContentBuildException(s.Name + ": no " + GameNamesSteps.Shared.LayerReceiver + " for the layers");

        GravityDropGame game = First<GravityDropGame>(root);
        if (game.copyPrefab == null || game.copyPrefab.GetComponent<CapsuleCollider>() == null)
            throw new ContentBuildException(s.Name + ": the gravity drop game's copy lacks its capsule");
        foreach (FallingPiece piece in root.GetComponentsInChildren<FallingPiece>(true))
            if (piece.GetComponent<CapsuleCollider>() == null || piece.GetComponent<Rigidbody>() == null)
                throw new ContentBuildException(s.Name + ": the falling piece " + piece.name + " lacks its capsule or its body");

        TiltPaintStation paint = First<TiltPaintStation>(root);
        Transform painterChild = paint.transform.FindChild(GameNamesStations.Children.Painter);
        Transform figure = paint.transform.FindChild(GameNamesStations.Children.Figure);
        if (painterChild == null || painterChild.GetComponent<TiltPainter>() == null || painterChild.GetComponent<SpriteControl>() == null ||
            figure == null || figure.GetComponent<TwoClipAnimator>() == null)
            throw new ContentBuildException(s.Name + ": the painting station lacks its painter child or its figure");
        foreach (string shared in new[] { GameNamesSteps.Shared.Brush, GameNamesSteps.Shared.Canvas, GameNamesSteps.Shared.Gauge })
            if (root.transform.Find(shared) == null)
                throw new ContentBuildException(s.Name + ": the painter has no " + shared);
        if (root.transform.Find(GameNamesSteps.Shared.Brush).GetComponent<Rigidbody>() == null)
            throw new ContentBuildException(s.Name + ": the painter's brush has no body");
        One<PouringContainer>(s, root, "a pouring container");
        One<DropBowl>(s, root, "a bowl");
        One<StirringTool>(s, root, "a stirring tool");
        One<CharacterAnimator>(s, root, "a character");
        One<ParticleSwitch>(s, root, "a stream and the final station's particles", 2);
        One<SparkleBurst>(s, root, "a sparkle");
        DropBowl bowl = First<DropBowl>(root);
        if (bowl.transform.FindChild(GameNamesStations.Children.BowlArea) == null || bowl.GetComponent<Collider>() == null)
            throw new ContentBuildException(s.Name + ": the bowl lacks its area or its collider");
        PouringContainer container = First<PouringContainer>(root);
        if (container.GetComponent<Collider>() == null || container.GetComponent<InputDispatcher>() == null)
            throw new ContentBuildException(s.Name + ": the pouring container lacks its collider or its dispatcher");
        foreach (ContainerPiece piece in container.GetComponentsInChildren<ContainerPiece>(true))
            if (piece.GetComponentsInChildren<SpotDecal>(true).Length == 0 || piece.GetComponent<Collider>() == null)
                throw new ContentBuildException(s.Name + ": the container piece " + piece.name + " has no decal to reveal or no collider");
        StirringTool spoon = First<StirringTool>(root);
        Transform hand = spoon.transform.parent;
        if (hand == null || hand.GetComponent<CharacterAnimator>() == null || spoon.GetComponent<Collider>() == null)
            throw new ContentBuildException(s.Name + ": the stirring tool must start in a character's hand, with a collider");
        if (root.transform.Find(GameNamesStations.Objects.Pot) == null)
            throw new ContentBuildException(s.Name + ": no pot for the stirring depth");

        CheckDelivery(s, root);
    }

    // The final station waits for a delivered count of exactly 2, so it needs exactly two items over one
    // container with both fillings, and its crank asleep under a presenter.
    public static void CheckDelivery(SceneBuild s, GameObject root)
    {
        One<DeliveryContainer>(s, root, "a delivery container");
        if (root.GetComponentsInChildren<DeliveryItem>(true).Length != DeliveryCrankStation.ItemsToDeliver)
            throw new ContentBuildException(s.Name + ": the final station waits for exactly " + DeliveryCrankStation.ItemsToDeliver +
                                            " deliveries, the scene has " + root.GetComponentsInChildren<DeliveryItem>(true).Length + " items");
        foreach (DeliveryItem item in root.GetComponentsInChildren<DeliveryItem>(true))
            if (item.GetComponent<Collider>() == null || item.GetComponent<InputDispatcher>() == null)
                throw new ContentBuildException(s.Name + ": the delivery item " + item.name + " lacks its collider or its dispatcher");
        DeliveryContainer container = First<DeliveryContainer>(root);
        if (container.GetComponent<Collider>() == null)
            throw new ContentBuildException(s.Name + ": the delivery container has no collider for its area");
        foreach (string filling in new[] { GameNamesStations.Objects.FirstFilling, GameNamesStations.Objects.SecondFilling })
        {
            Transform found = StationsPrefabs.FindBelow(root.transform, filling);
            if (found == null || found.GetComponent<SpriteControl>() == null)
                throw new ContentBuildException(s.Name + ": the delivery container's filling " + filling + " is missing");
        }
        DeliveryCrankStation station = First<DeliveryCrankStation>(root);
        if (station != null)
        {
            Transform presenter = station.transform.FindChild(GameNamesStations.Children.Presenter);
            if (presenter == null || presenter.GetComponent<TwoClipAnimator>() == null || station.GetComponent<ParticleSwitch>() == null)
                throw new ContentBuildException(s.Name + ": the final station lacks its presenter or its particles");
            DragRotator[] cranks = root.GetComponentsInChildren<DragRotator>(true);
            if (cranks.Length != 1 || cranks[0].enabled)
                throw new ContentBuildException(s.Name + ": the final station needs its one crank, asleep until both items are in");
        }
    }

    static T First<T>(Component holder) where T : Component
    {
        T[] found = holder.GetComponentsInChildren<T>(true);
        return found.Length > 0 ? found[0] : null;
    }

    static T First<T>(GameObject holder) where T : Component
    {
        return First<T>(holder.transform);
    }

    static void One<T>(SceneBuild s, GameObject root, string what, int count = 1) where T : Component
    {
        int found = root.GetComponentsInChildren<T>(true).Length;
        if (found != count)
            throw new ContentBuildException(s.Name + ": the scene needs " + what + " (" + count + " of " + typeof(T).Name + "), it has " + found);
    }

    // The painter reads and writes its textures pixel by pixel and is done only once all but a tenth of the
    // mask's shape is painted: each texture must be readable, the mask the paint texture's size, holding
    // paintable pixels (an all-clear mask never finishes), and the brush must paint.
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
            throw new ContentBuildException(s.Name + ": the painter's mask is not the paint texture's size");
        int paintable = 0;
        Color[] alpha = mask.GetPixels(0, 0, mask.width, mask.height);
        for (int i = 0; i < alpha.Length; ++i)
            if (alpha[i].a != 0.0f)
                ++paintable;
        if (paintable == 0)
            throw new ContentBuildException(s.Name + ": the painter's mask has no paintable pixel, so the painting could never finish");
        bool paints = false;
        Color[] shape = brush.GetPixels(0, 0, brush.width, brush.height);
        for (int i = 0; i < shape.Length && !paints; ++i)
            paints = shape[i].b > 0.0f;
        if (!paints || brush.height < 2)
            throw new ContentBuildException(s.Name + ": the painter's brush paints nothing");
    }
}
