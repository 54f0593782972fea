using HalvoEngine;

// The parents' scene behind the gate: the option toggle bound to the first stored setting, the link
// buttons, a keyboard field, the jukebox, the voice player, the play buttons back to the floor and the
// collection screen over everything (its own camera, its own layer).
[ContentScene(GameNames.Scenes.Parents)]
public sealed class ParentsScene : ContentBuilder
{
    const int ButtonCell = 50;
    const int LinkCell = 48;
    const int FieldCell = 46;
    const int JukeboxCell = 45;
    const int KnobCell = 49;
    const int ToggleOffCell = 47;
    const int ToggleOnCell = 59;
    const int BasketCell = 44;
    const int CloseCell = 51;
    const int OfferCell = 62;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.6f, 0.65f, 0.8f, 1.0f));
        AddMenu(s, root);
        AddLinks(s, root);
        AddJukebox(s, root);
        AddPlayButtons(s, root);
        AddCollectionScreen(s);
        FloorMenuParts.AnimationTimer(s);
        Check(s, root);
    }

    // The flows' partners, as the scripts find them.
    static void Check(SceneBuild s, GameObject root)
    {
        Transform toggle = root.transform.FindChild(GameNamesLauncher.Children.SettingToggle);
        s.Require(toggle != null && toggle.GetComponent<MenuToggle>() != null, "no option toggle");
        foreach (string part in new[] { GameNamesLauncher.Children.ToggleBackground, GameNamesLauncher.Children.ToggleLabel,
                                        GameNamesLauncher.Children.ToggleKnob, GameNamesLauncher.Children.ToggleOnPoint })
            s.Require(toggle.FindChild(part) != null, "the toggle lacks " + part);
        BaseSprite2D background = toggle.FindChild(GameNamesLauncher.Children.ToggleBackground).GetComponent<BaseSprite2D>();
        foreach (string suffix in new[] { GameNamesLauncher.Sprites.ToggleOnSuffix, GameNamesLauncher.Sprites.ToggleOffSuffix })
            s.Require(background != null && background.collection != null &&
                      HasSprite(background.collection, GameNamesLauncher.Sprites.TogglePrefix + suffix),
                      "the toggle's sheet lacks its " + suffix + " background");
        FloorMenuParts.RequireClips(s, root.transform.FindChild("Menu"), GameNamesLauncher.Clips.MainMenuIntro);

        Transform stand = root.transform.FindChild("JukeboxStand");
        Transform jukebox = stand.FindChild(GameNamesLauncher.Children.Jukebox);
        s.Require(jukebox.FindChild(GameNamesLauncher.Children.JukeboxButton) != null &&
                  stand.FindChild(GameNamesLauncher.Children.JukeboxDisplay) != null, "the jukebox lacks its sprites");
        Transform effect = stand.FindChild(GameNamesLauncher.Children.JukeboxEffect);
        AnimationDefinition[] effects = effect != null ? effect.GetComponent<CompositeSpriteControl>().definitions : new AnimationDefinition[0];
        s.Require(effects.Length >= 3 && effects[1].name == GameNamesLauncher.Sprites.JukeboxEffectEnd,
                  "the jukebox effect's second animation must be the one whose end starts the dance");
        FloorMenuParts.RequireClips(s, jukebox, GameNamesLauncher.Clips.JukeboxWake, GameNamesLauncher.Clips.JukeboxDance);

        Transform held = FindRoot(s, GameNamesLauncher.Children.Collection);
        s.Require(held != null && held.GetComponent<CollectionScreen>() != null, "no collection screen");
        Transform basket = held.FindChild(GameNamesLauncher.Children.Basket);
        Transform close = basket != null ? basket.FindChild(GameNamesLauncher.Children.CloseTarget) : null;
        s.Require(close != null && close.GetComponent<InputDispatcher>() != null && close.collider != null,
                  "the collection screen's close target cannot be pressed");
        foreach (string part in new[] { GameNamesLauncher.Children.CloseMarker, GameNamesLauncher.Children.Sparkles })
            s.Require(held.FindChild(part) != null && held.FindChild(part).GetComponent<ParticleEmitter>() != null,
                      "the collection screen lacks the emitter " + part);
        s.Require(held.FindChild(GameNamesLauncher.Children.OfferArea) != null && held.GetComponent<Camera>() != null &&
                  held.GetComponent<ParticleEmitter>() != null, "the collection screen lacks its offer, camera or emitter");
        FloorMenuParts.RequireClips(s, held, GameNamesLauncher.Clips.CollectionOpen, GameNamesLauncher.Clips.CollectionClose);
    }

    static bool HasSprite(SpriteSheet2D sheet, string name)
    {
        foreach (SpriteDefinition2D definition in sheet.definitions)
            if (definition != null && definition.name == name)
                return true;
        return false;
    }

    static Transform FindRoot(SceneBuild s, string name)
    {
        return s.Holder.transform.FindChild(name);
    }

    static GameObject Pressable(SceneBuild s, GameObject parent, string name, int cell, Vector3 at, Vector2 size)
    {
        GameObject button = s.AtlasSprite(parent, name, cell, at, size, true);
        s.Add<InputDispatcher>(button);
        return button;
    }

    // The toggle over a sheet of its two backgrounds, the screen that keeps it in the settings, the field.
    static void AddMenu(SceneBuild s, GameObject root)
    {
        GameObject menu = s.Child(root, "Menu", Vector3.zero);
        s.Clips(menu, s.EventClip(GameNamesLauncher.Clips.MainMenuIntro, 1.0f));
        s.Add<MainMenuScreen>(menu);

        GameObject toggle = s.Child(root, GameNamesLauncher.Children.SettingToggle, new Vector3(-2.0f, 3.6f, -0.2f));
        s.Add<BoxCollider>(toggle).size = new Vector3(2.0f, 0.8f, 0.2f);
        s.Add<InputDispatcher>(toggle);
        GameObject sheetHolder = s.Child(toggle, "ToggleSheet", Vector3.zero);
        SpriteSheet2D sheet = s.Add<SpriteSheet2D>(sheetHolder);
        sheet.materials = new[] { ContentAssets.AtlasMaterial };
        sheet.definitions = new[] {
            Quad(GameNamesLauncher.Sprites.TogglePrefix + GameNamesLauncher.Sprites.ToggleOffSuffix, 2.0f, 0.8f, ToggleOffCell),
            Quad(GameNamesLauncher.Sprites.TogglePrefix + GameNamesLauncher.Sprites.ToggleOnSuffix, 2.0f, 0.8f, ToggleOnCell) };
        GameObject background = s.Child(toggle, GameNamesLauncher.Children.ToggleBackground, Vector3.zero);
        s.Add<MeshFilter>(background);
        s.Add<MeshRenderer>(background).sharedMaterial = ContentAssets.AtlasMaterial;
        MeshSprite2D shown = s.Add<MeshSprite2D>(background);
        shown.collection = sheet;
        s.Label(toggle, GameNamesLauncher.Children.ToggleLabel, "", new Vector3(-0.9f, 0.8f, -0.1f));
        s.AtlasSprite(toggle, GameNamesLauncher.Children.ToggleKnob, KnobCell, new Vector3(-0.6f, 0.0f, -0.1f), new Vector2(0.7f, 0.7f), false);
        s.Child(toggle, GameNamesLauncher.Children.ToggleOnPoint, new Vector3(0.6f, 0.0f, -0.1f));
        s.Add<MenuToggle>(toggle);

        // The field's own text mesh is what the keyboard fills; its background is a quad behind it.
        GameObject field = s.Child(root, "TextField", new Vector3(-3.1f, 2.7f, -0.3f));
        s.Add<BoxCollider>(field).size = new Vector3(2.5f, 0.8f, 0.2f);
        s.Add<InputDispatcher>(field);
        FloorMenuParts.TextField(s, field, "");
        s.AtlasSprite(root, "TextFieldBackground", FieldCell, new Vector3(-2.0f, 2.4f, -0.2f), new Vector2(2.5f, 0.8f), false);
        s.Add<KeyboardTextField>(field);
    }

    static SpriteDefinition2D Quad(string name, float w, float h, int cell)
    {
        float x = w / 2.0f, y = h / 2.0f;
        Rect uv = ContentAssets.CellUV(cell);
        var definition = new SpriteDefinition2D();
        definition.name = name;
        definition.bounds = new[] { Vector3.zero, new Vector3(w, h, 0.0f) };
        definition.untrimmedBounds = new[] { Vector3.zero, new Vector3(w, h, 0.0f) };
        definition.positions = new[] { new Vector3(-x, -y, 0.0f), new Vector3(x, -y, 0.0f), new Vector3(-x, y, 0.0f), new Vector3(x, y, 0.0f) };
        definition.uvs = new[] { new Vector2(uv.xMin, uv.yMin), new Vector2(uv.xMax, uv.yMin), new Vector2(uv.xMin, uv.yMax),
                                 new Vector2(uv.xMax, uv.yMax) };
        definition.material = ContentAssets.AtlasMaterial;
        definition.colliderKind = ColliderKind2D.Untouched;
        definition.texelSize = new Vector2(0.01f, 0.01f);
        return definition;
    }

    static void AddLinks(SceneBuild s, GameObject root)
    {
        GameObject first = Pressable(s, root, "Link1", LinkCell, new Vector3(1.0f, 3.6f, -0.2f), new Vector2(1.0f, 0.8f));
        s.Add<StoredLinkButton>(first).preferenceKey = GameNamesLauncher.Preferences.Link1;
        GameObject second = Pressable(s, root, "Link2", LinkCell, new Vector3(2.5f, 3.6f, -0.2f), new Vector2(1.0f, 0.8f));
        s.Add<StoredLinkButton>(second).preferenceKey = GameNamesLauncher.Preferences.Link2;
        s.Add<SecondLinkButton>(Pressable(s, root, "MoreLink", LinkCell, new Vector3(1.0f, 2.4f, -0.2f), new Vector2(1.0f, 0.8f)));
        s.Add<AppLinkButton>(Pressable(s, root, "StoreLink", LinkCell, new Vector3(2.5f, 2.4f, -0.2f), new Vector2(1.0f, 0.8f)));
        GameObject voice = s.Child(root, "Voice", Vector3.zero);
        s.Add<AudioSource>(voice).playOnAwake = false;
        s.Add<AnimalVoicePlayer>(voice);
    }

    // The jukebox: its wake clip's end shows the sprites and plays the clips; the effect's dance animation's
    // end starts the dance clip, whose end restarts the display. A press on the jukebox stops it all.
    static void AddJukebox(SceneBuild s, GameObject root)
    {
        GameObject stand = s.Child(root, "JukeboxStand", new Vector3(2.2f, -0.6f, -0.2f));
        GameObject jukebox = Pressable(s, stand, GameNamesLauncher.Children.Jukebox, JukeboxCell, Vector3.zero, new Vector2(1.4f, 1.8f));
        s.Add<AudioSource>(jukebox).playOnAwake = false;
        s.Clips(jukebox,
                s.EventClip(GameNamesLauncher.Clips.JukeboxWake, 1.0f, "ShowSprites", "PlaySecondClip", "PlayFirstClip"),
                s.EventClip(GameNamesLauncher.Clips.JukeboxDance, 2.0f, "PlaySecondClipAgain", "RestartDisplay", "RefreshDisplay"));
        FloorMenuParts.Sprite(s, jukebox, GameNamesLauncher.Children.JukeboxButton, new Vector3(0.0f, -0.6f, -0.1f), 0.5f,
                              new[] { new[] { 49, 50 } });
        FloorMenuParts.Sprite(s, stand, GameNamesLauncher.Children.JukeboxDisplay, new Vector3(0.0f, 0.5f, -0.1f), 0.6f,
                              new[] { new[] { 22, 23, 24 } });
        FloorMenuParts.Sprite(s, stand, GameNamesLauncher.Children.JukeboxEffect, new Vector3(0.0f, 1.3f, -0.1f), 0.8f,
                              new[] { new[] { 25, 26 }, new[] { 27, 28, 29 }, new[] { 30, 31 } },
                              new[] { "Glow", GameNamesLauncher.Sprites.JukeboxEffectEnd, "Fade" });
        Jukebox player = s.Add<Jukebox>(jukebox);
        player.clipA = HalvoContentAuthoring.MakeClip("JukeboxA", "sine", 440.0f, 0.5f);
        player.clipB = HalvoContentAuthoring.MakeClip("JukeboxB", "chirp", 660.0f, 0.5f);
        player.clipC = HalvoContentAuthoring.MakeClip("JukeboxC", "noise", 220.0f, 0.2f);
        if (player.clipA == null || player.clipB == null || player.clipC == null)
            throw new ContentBuildException(s.Name + ": the jukebox's clips could not be made");
        s.Add<JukeboxButton>(Pressable(s, stand, "WakeButton", ButtonCell, new Vector3(1.1f, -0.6f, 0.0f), new Vector2(0.6f, 0.6f)));
    }

    // Back to the floor: the launcher's and the menu's buttons take the press through a ray of their own;
    // the press button takes the dispatcher's.
    static void AddPlayButtons(SceneBuild s, GameObject root)
    {
        s.Add<LauncherPlayButton>(s.AtlasSprite(root, "LauncherPlay", ButtonCell, new Vector3(-2.4f, -2.6f, -0.2f), new Vector2(1.2f, 0.8f), true));
        s.Add<MenuPlayButton>(s.AtlasSprite(root, "MenuPlay", ButtonCell, new Vector3(0.0f, -2.6f, -0.2f), new Vector2(1.2f, 0.8f), true));
        s.Add<PlayPressButton>(Pressable(s, root, "PressPlay", ButtonCell, new Vector3(2.4f, -2.6f, -0.2f), new Vector2(1.2f, 0.8f)));
    }

    // The collection screen: its camera sees what the main camera sees, but only its own layer, over it;
    // its opening clip ends in sparkles, its closing clip in its end.
    static void AddCollectionScreen(SceneBuild s)
    {
        GameObject screen = s.Root(GameNamesLauncher.Children.Collection);
        screen.transform.localPosition = new Vector3(0.0f, 0.0f, -10.0f);
        Camera view = s.Add<Camera>(screen);
        view.orthographic = true;
        view.orthographicSize = SceneBuild.CameraHalfHeight;
        view.nearClipPlane = 0.3f;
        view.farClipPlane = 100.0f;
        view.clearFlags = CameraClearFlags.Depth;
        view.cullingMask = 1 << GameNames.Layers.Game;
        view.depth = 5.0f;
        s.Clips(screen, s.EventClip(GameNamesLauncher.Clips.CollectionOpen, 1.0f, GameNamesLauncher.Messages.EmitSparkles),
                s.EventClip(GameNamesLauncher.Clips.CollectionClose, 0.5f, GameNamesLauncher.Messages.DestroyScreen));
        ParticleEmitter own = screen.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
        if (own == null)
            throw new ContentBuildException(s.Name + ": no particle emitter on the collection screen");
        own.emit = false;
        s.Add<ParticleAnimator>(screen);
        s.Emitter(screen, GameNamesLauncher.Children.CloseMarker, new Vector3(2.2f, 2.0f, 9.0f));
        s.Emitter(screen, GameNamesLauncher.Children.Sparkles, new Vector3(0.0f, 0.5f, 9.0f));
        GameObject basket = s.AtlasSprite(screen, GameNamesLauncher.Children.Basket, BasketCell, new Vector3(0.0f, 0.5f, 9.0f),
                                          new Vector2(5.0f, 3.0f), false);
        Pressable(s, basket, GameNamesLauncher.Children.CloseTarget, CloseCell, new Vector3(2.2f, 1.3f, -0.1f), new Vector2(0.6f, 0.6f));
        s.AtlasSprite(screen, GameNamesLauncher.Children.OfferArea, OfferCell, new Vector3(0.0f, -1.6f, 9.0f), new Vector2(3.0f, 1.0f), false);
        s.Add<CollectionScreen>(screen);
        SceneBuild.SetLayer(screen, GameNames.Layers.Game);
    }
}
