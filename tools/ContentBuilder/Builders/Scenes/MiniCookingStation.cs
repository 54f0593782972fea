using HalvoEngine;

// The cooking station: the station in the middle (its drop area and utensil slot, the contents holder over
// a floor the poured pieces land on, the lid, the stage display with its three stage pictures and the intro
// picture, the running effect and the spawner with its points), the holder with the utensil at the bottom
// right, the giver with the vessel at the bottom left, two bowls at the top, the start button at the bottom,
// the director with the celebration's emitter and every ingredient piece, and the sound player; and the
// check that refuses content a flow cannot finish. The scene's builder makes and checks it; a fixture may
// break what it made before the check.
public static class MiniCookingStation
{
    const int StationCell = 36;
    const int LidCell = 37;
    const int ButtonCell = 38;
    const int CharacterCell = 32;
    const int GiverCell = 33;
    const int BowlCell = 44;
    const int VesselCell = 45;
    const int UtensilCell = 47;
    const int FirstPieceCell = 52;
    const int FirstStageCell = 40;
    const int IntroCell = 55;
    const int EffectCell = 57;
    const float SpriteFrameRate = 8.0f;

    public static readonly Vector3 StationPosition = new Vector3(0.0f, 0.5f, 0.0f);
    public static readonly Vector2 DropAreaSize = new Vector2(3.0f, 2.2f);
    public static readonly Vector3 UtensilSlot = new Vector3(1.1f, 1.0f, -0.5f);
    public static readonly Vector3 StartButtonPosition = new Vector3(0.0f, -4.1f, -1.5f);
    // The poured pieces: the vessel's, all of the contents' configured kind, so the saved result is the
    // poured kind. The bowls hold the other kinds.
    public const int PouredKind = 1;
    public const int VesselKey = 3;
    public static readonly int[] BowlKeys = { 1, 2 };
    // Kind and bowl key of every piece, in the director's order.
    public static readonly int[] PieceKinds = { 1, 1, 1, 0, 0, 2, 2 };
    public static readonly int[] PieceKeys = { VesselKey, VesselKey, VesselKey, 1, 1, 2, 2 };
    // Frames of the intro picture's first animation: it must end for the flow to go on.
    public const int IntroFrames = 4;
    public const int SpawnPoints = 3;
    static readonly int[] Sounds = { 0, 1, 3, 4, 15, 29, 30, 33, 34 };

    static AnimationDefinition Animation(string name, int repeatCount, params int[] cells)
    {
        var definition = new AnimationDefinition(name);
        definition.frameRate = SpriteFrameRate;
        definition.repeatCount = repeatCount;
        definition.texturePaths = new string[cells.Length];
        definition.frameRecords = new SpriteFrameRecord[cells.Length];
        for (int i = 0; i < cells.Length; ++i)
        {
            definition.texturePaths[i] = name + "/" + i;
            definition.frameRecords[i] = SceneBuild.Frame(cells[i]);
        }
        return definition;
    }

    static void SoundPlayer(SceneBuild s, GameObject parent)
    {
        GameObject sounds = s.Child(parent, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, "Music", Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(sounds);
        var clips = new AudioClip[Sounds.Length];
        for (int i = 0; i < Sounds.Length; ++i)
            clips[i] = SceneBuild.Effect(Sounds[i]);
        player.clips = clips;
    }

    static GameObject Prefab(SceneBuild s, string path)
    {
        GameObject prefab;
        if (!ContentAssets.Prefabs.TryGetValue(path, out prefab))
            throw new ContentBuildException(s.Name + ": no prefab " + path);
        return prefab;
    }

    // A drag container with its drop area behind it, so presses reach the container's own collider.
    static DragContainer Bowl(SceneBuild s, GameObject parent, string name, int cell, Vector3 at, Vector2 size, int key)
    {
        GameObject bowl = s.AtlasSprite(parent, name, cell, at, size, true);
        s.Add<InputDispatcher>(bowl);
        GameObject area = s.Child(bowl, GameNamesFoundations.Children.DropArea, new Vector3(0.0f, 0.0f, 0.3f));
        s.Add<BoxCollider>(area).size = new Vector3(size.x * 0.5f, size.y * 0.4f, 0.1f);
        DragContainer container = s.Add<DragContainer>(bowl);
        container.key = key;
        return container;
    }

    public static GameObject Make(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.45f, 0.4f, 0.35f, 1.0f));
        // The skeleton's title and label go behind the station.
        foreach (string behind in new[] { GameNames.Children.Title, GameNames.Children.Label })
        {
            Transform moved = root.transform.Find(behind);
            moved.localPosition = new Vector3(moved.localPosition.x, moved.localPosition.y, 2.0f);
        }

        BuildStation(s, root);
        BuildCharacters(s, root);

        GameObject button = s.Child(root, GameNamesCooking.Children.StartButton, StartButtonPosition);
        s.Sprite(button, new Vector2(1.6f, 0.8f), Animation(GameNamesCooking.Animations.ButtonIdle, 0, ButtonCell),
                 Animation(GameNamesCooking.Animations.ButtonHeld, 0, ButtonCell + 1));
        BoxCollider buttonBox = s.Add<BoxCollider>(button);
        buttonBox.size = new Vector3(1.6f, 0.8f, 0.2f);
        // The director switches it on once the lid is closed.
        buttonBox.enabled = false;
        s.Add<InputDispatcher>(button);
        s.Add<StationStartButton>(button);

        for (int b = 0; b < BowlKeys.Length; ++b)
            Bowl(s, root, GameNamesCooking.Children.BowlPrefix + (b + 1), BowlCell, new Vector3(b == 0 ? -2.4f : 2.4f, 3.7f, -1.0f),
                 new Vector2(1.4f, 0.9f), BowlKeys[b]);

        BuildDirector(s, root);
        SoundPlayer(s, root);
        return root;
    }

    static void BuildStation(SceneBuild s, GameObject root)
    {
        GameObject station = s.AtlasSprite(root, GameNamesCooking.Children.Station, StationCell, StationPosition,
                                           new Vector2(3.4f, 2.6f), false);
        GameObject area = s.Child(station, GameNamesCooking.Children.DropArea, new Vector3(0.0f, 0.0f, 0.5f));
        s.Add<BoxCollider>(area).size = new Vector3(DropAreaSize.x, DropAreaSize.y, 0.2f);
        s.Child(station, GameNamesCooking.Children.UtensilSlot, UtensilSlot);
        s.Add<TimedItemController>(station);

        GameObject contents = s.Child(station, GameNamesCooking.Children.Contents, new Vector3(0.0f, -0.2f, -0.2f));
        s.Add<StationContents>(contents).kind = PouredKind;
        // The poured pieces fall onto it: wide enough for the drop spread on either side.
        GameObject floor = s.Child(station, "Floor", new Vector3(0.0f, -0.9f, -0.2f));
        s.Add<BoxCollider>(floor).size = new Vector3(2.0f * TimedItemController.DropSpread + 1.0f, 0.3f, 1.0f);

        GameObject lid = s.AtlasSprite(station, GameNamesCooking.Children.Lid, LidCell, new Vector3(0.0f, 2.0f, -0.3f),
                                       new Vector2(3.0f, 0.6f), false);
        s.Clips(lid, s.SlideClip(GameNamesCooking.Clips.LidClose, 0.5f, "", new Vector3(0.0f, 2.0f, -0.3f), 1.3f));
        s.Add<StationLid>(lid);

        GameObject display = s.Child(station, GameNamesCooking.Children.StageDisplay, new Vector3(0.0f, 0.3f, -0.4f));
        var stages = new GameObject[StationStageDisplay.Kinds];
        for (int kind = 0; kind < stages.Length; ++kind)
        {
            stages[kind] = s.Child(display, GameNamesCooking.Children.StagePrefix + kind, Vector3.zero);
            int cell = FirstStageCell + kind;
            s.Sprite(stages[kind], new Vector2(2.4f, 1.4f), Animation(GameNamesCooking.Animations.StageFirst, -1, cell, cell + 8),
                     Animation(GameNamesCooking.Animations.StageSecond, -1, cell + 8, cell + 16),
                     Animation(GameNamesCooking.Animations.StageThird, -1, cell + 16, cell));
            // Shown when its stage comes.
            stages[kind].GetComponent<MeshRenderer>().enabled = false;
        }
        GameObject intro = s.Child(display, GameNamesCooking.Children.Intro, new Vector3(0.0f, 0.0f, -0.05f));
        var introCells = new int[IntroFrames];
        for (int i = 0; i < IntroFrames; ++i)
            introCells[i] = IntroCell + (i % 2);
        s.Sprite(intro, new Vector2(2.4f, 1.4f), Animation(GameNamesCooking.Animations.IntroPlay, 0, introCells),
                 Animation(GameNamesCooking.Animations.IntroLoop, -1, IntroCell, IntroCell + 1));
        StationStageDisplay stageDisplay = s.Add<StationStageDisplay>(display);
        stageDisplay.stageObjects = stages;
        stageDisplay.introObject = intro;

        GameObject effects = s.Child(station, GameNamesCooking.Children.Effects, new Vector3(0.0f, -1.5f, -0.1f));
        s.Clips(effects, s.EventClip(GameNamesCooking.Clips.EffectsRun, 1.0f));
        for (int i = 0; i < 2; ++i)
        {
            GameObject flame = s.Child(effects, "Flame" + (i + 1), new Vector3(i == 0 ? -0.8f : 0.8f, 0.0f, 0.0f));
            s.Sprite(flame, new Vector2(0.6f, 0.4f), Animation(GameNamesCooking.Animations.EffectRun, -1, EffectCell, EffectCell + 1));
        }
        s.Add<StationEffectGroup>(effects);

        GameObject spawnerObject = s.Child(station, GameNamesCooking.Children.Spawner, new Vector3(0.0f, 2.6f, -0.6f));
        KindPieceSpawner spawner = s.Add<KindPieceSpawner>(spawnerObject);
        spawner.spawnPoints = new GameObject[SpawnPoints];
        for (int i = 0; i < SpawnPoints; ++i)
            spawner.spawnPoints[i] = s.Child(spawnerObject, GameNamesCooking.Children.SpawnPointPrefix + (i + 1),
                                             new Vector3(-1.0f + i, 0.0f, 0.0f));
        string[] pieces = GameNamesCooking.Resources.SpawnedPieces;
        spawner.prefabKind0 = Prefab(s, pieces[0]);
        spawner.prefabKind1 = Prefab(s, pieces[1]);
        spawner.prefabKind2 = Prefab(s, pieces[2]);
    }

    static void BuildCharacters(SceneBuild s, GameObject root)
    {
        GameObject holder = s.AtlasSprite(root, GameNamesCooking.Children.Holder, CharacterCell, new Vector3(2.5f, -2.6f, -1.0f),
                                          new Vector2(1.2f, 1.2f), false);
        s.Clips(holder, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        // The director wakes it.
        s.Add<CharacterAnimator>(holder).enabled = false;
        GameObject utensil = s.AtlasSprite(holder, GameNamesCooking.Children.Utensil, UtensilCell, new Vector3(-0.6f, 0.6f, -0.5f),
                                           new Vector2(0.6f, 0.9f), true);
        s.Add<InputDispatcher>(utensil);
        s.Add<PlaceableUtensil>(utensil);

        GameObject giver = s.AtlasSprite(root, GameNamesCooking.Children.Giver, GiverCell, new Vector3(-2.5f, -2.6f, -1.0f),
                                         new Vector2(1.2f, 1.2f), false);
        s.Clips(giver, s.EventClip(GameNamesFoundations.Clips.FirstClip, 1.0f), s.EventClip(GameNamesFoundations.Clips.SecondClip, 1.0f));
        s.Add<TwoClipAnimator>(giver);
        GameObject vessel = Bowl(s, giver, GameNamesCooking.Children.Vessel, VesselCell, new Vector3(0.8f, 0.6f, -0.5f),
                                 new Vector2(1.2f, 0.8f), VesselKey).gameObject;
        s.Add<PourVessel>(vessel);
    }

    static void BuildDirector(SceneBuild s, GameObject root)
    {
        GameObject director = s.Child(root, GameNamesCooking.Children.Director, new Vector3(0.0f, 0.0f, -2.0f));
        ParticleEmitter emitter = director.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
        if (emitter == null)
            throw new ContentBuildException(s.Name + ": no particle emitter on the director");
        emitter.emit = false;
        s.Add<ParticleAnimator>(director);
        Renderer shown = director.AddComponent("ParticleRenderer") as Renderer;
        if (shown == null)
            throw new ContentBuildException(s.Name + ": no particle renderer on the director");
        shown.sharedMaterial = ContentAssets.AtlasMaterial;
        s.Add<ParticleSoundEmitter>(director);
        s.Add<StationSceneDirector>(director);

        if (PieceKinds.Length != PieceKeys.Length)
            throw new ContentBuildException(s.Name + ": " + PieceKinds.Length + " piece kinds for " + PieceKeys.Length + " bowl keys");
        for (int i = 0; i < PieceKinds.Length; ++i)
        {
            // The director puts each in its bowl at start.
            GameObject piece = s.AtlasSprite(director, GameNamesCooking.Children.PiecePrefix + (i + 1), FirstPieceCell + PieceKinds[i],
                                             new Vector3(-3.0f + 0.5f * i, 4.6f, 0.0f), new Vector2(0.35f, 0.35f), true);
            Rigidbody body = s.Add<Rigidbody>(piece);
            body.useGravity = false;
            body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotation;
            s.Clips(piece, s.EventClip(GameNamesCooking.Clips.PieceLoop, 0.5f));
            IngredientPiece ingredient = s.Add<IngredientPiece>(piece);
            ingredient.kind = PieceKinds[i];
            ingredient.bowlKey = PieceKeys[i];
        }
    }

    // The one component of the class at or below the object, inactive ones included.
    static T One<T>(SceneBuild s, Component under) where T : Component
    {
        return One<T>(s, under.gameObject);
    }

    static T One<T>(SceneBuild s, GameObject under) where T : Component
    {
        T[] found = under.GetComponentsInChildren<T>(true);
        if (found.Length == 0)
            throw new ContentBuildException(s.Name + ": no " + typeof(T).Name + " under \"" + under.name + "\"");
        return found[0];
    }

    // What the flow needs to finish: one of each station part, its two children, a bowl for every piece, a
    // vessel that holds pieces of the contents' kind first, an intro picture whose first animation ends, and
    // a spawner with points and a piece for each kind.
    public static void Check(SceneBuild s, GameObject root)
    {
        TimedItemController station = One<TimedItemController>(s, root);
        string[] children = { GameNamesCooking.Children.DropArea, GameNamesCooking.Children.UtensilSlot };
        foreach (string child in children)
            if (station.transform.FindChild(child) == null)
                throw new ContentBuildException(s.Name + ": the station has no child \"" + child + "\"");
        if (station.transform.FindChild(GameNamesCooking.Children.DropArea).GetComponent<Collider>() == null)
            throw new ContentBuildException(s.Name + ": the station's drop area has no collider");
        System.Type[] parts = { typeof(StationContents), typeof(StationLid), typeof(StationStageDisplay), typeof(KindPieceSpawner),
                                typeof(StationEffectGroup) };
        foreach (System.Type part in parts)
            if (station.gameObject.GetComponentsInChildren(part, true).Length != 1)
                throw new ContentBuildException(s.Name + ": the station needs exactly one " + part.Name);
        System.Type[] singles = { typeof(TimedItemController), typeof(StationSceneDirector), typeof(StationStartButton),
                                  typeof(PourVessel), typeof(PlaceableUtensil), typeof(TwoClipAnimator), typeof(CharacterAnimator),
                                  typeof(SoundBehavior) };
        foreach (System.Type single in singles)
            if (root.GetComponentsInChildren(single, true).Length != 1)
                throw new ContentBuildException(s.Name + ": the scene needs exactly one " + single.Name);

        PourVessel vessel = One<PourVessel>(s, root);
        if (vessel.transform.parent.GetComponent<TwoClipAnimator>() == null)
            throw new ContentBuildException(s.Name + ": the vessel is not held by the two-clip character");
        PlaceableUtensil utensil = One<PlaceableUtensil>(s, root);
        if (utensil.transform.parent.GetComponent<CharacterAnimator>() == null)
            throw new ContentBuildException(s.Name + ": the utensil is not held by the character");
        StationStartButton button = One<StationStartButton>(s, root);
        if (button.GetComponent<InputDispatcher>() == null || button.GetComponent<Collider>() == null ||
            button.GetComponent<SpriteControl>() == null)
            throw new ContentBuildException(s.Name + ": the start button needs a dispatcher, a collider and a sprite");

        DragContainer[] bowls = root.GetComponentsInChildren<DragContainer>(true);
        int vesselKey = vessel.GetComponent<DragContainer>().key;
        int firstPoured = -1;
        foreach (IngredientPiece piece in One<StationSceneDirector>(s, root).GetComponentsInChildren<IngredientPiece>(true))
        {
            int holders = 0;
            foreach (DragContainer bowl in bowls)
                if (bowl.key == piece.bowlKey)
                    ++holders;
            if (holders != 1)
                throw new ContentBuildException(s.Name + ": the piece \"" + piece.name + "\" has " + holders + " bowls of its key " + piece.bowlKey);
            if (piece.kind < 0 || piece.kind >= StationStageDisplay.Kinds)
                throw new ContentBuildException(s.Name + ": the piece \"" + piece.name + "\" is of the dish kind " + piece.kind);
            if (piece.GetComponent<Collider>() == null || piece.GetComponent<Rigidbody>() == null || piece.GetComponent<Animation>() == null)
                throw new ContentBuildException(s.Name + ": the piece \"" + piece.name + "\" needs a collider, a body and a clip");
            if (piece.bowlKey == vesselKey && firstPoured < 0)
                firstPoured = piece.kind;
        }
        if (firstPoured < 0)
            throw new ContentBuildException(s.Name + ": the vessel gets no piece");
        StationContents contents = One<StationContents>(s, station);
        if (contents.kind != firstPoured)
            throw new ContentBuildException(s.Name + ": the contents' kind " + contents.kind + " is not the poured kind " + firstPoured);

        StationStageDisplay display = One<StationStageDisplay>(s, station);
        if (display.stageObjects == null || display.stageObjects.Length != StationStageDisplay.Kinds || display.introObject == null)
            throw new ContentBuildException(s.Name + ": the stage display needs " + StationStageDisplay.Kinds + " stage pictures and the intro");
        foreach (GameObject stage in display.stageObjects)
        {
            CompositeSpriteControl sprite = stage == null ? null : stage.GetComponent<CompositeSpriteControl>();
            if (sprite == null || sprite.definitions == null || sprite.definitions.Length < 3 || stage.GetComponent<Renderer>() == null)
                throw new ContentBuildException(s.Name + ": a stage picture needs a sprite of three animations");
        }
        CompositeSpriteControl introSprite = display.introObject.GetComponent<CompositeSpriteControl>();
        if (introSprite == null || introSprite.definitions == null || introSprite.definitions.Length < 2)
            throw new ContentBuildException(s.Name + ": the intro picture needs a sprite of two animations");
        AnimationDefinition introPlay = introSprite.definitions[0];
        if (introPlay.repeatCount < 0 || !(introPlay.frameRate > 0.0f) || introPlay.frameRecords.Length == 0)
            throw new ContentBuildException(s.Name + ": the intro's first animation never ends, so the station never starts");

        KindPieceSpawner spawner = One<KindPieceSpawner>(s, station);
        if (spawner.spawnPoints == null || spawner.spawnPoints.Length == 0)
            throw new ContentBuildException(s.Name + ": the spawner has no spawn points");
        for (int kind = 0; kind < StationStageDisplay.Kinds; ++kind)
        {
            GameObject prefab = spawner.PrefabForKind(kind);
            if (prefab == null || prefab.GetComponent<SpawnedPiece>() == null)
                throw new ContentBuildException(s.Name + ": the spawner has no spawned piece for the kind " + kind);
        }
        if (One<StationLid>(s, station).GetComponent<Animation>() == null)
            throw new ContentBuildException(s.Name + ": the lid has no closing clip");
        if (One<StationSceneDirector>(s, root).GetComponent<ParticleSoundEmitter>() == null)
            throw new ContentBuildException(s.Name + ": the director has no celebration emitter");
    }
}
