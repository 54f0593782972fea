using HalvoEngine;

// The floor's start-up manager, promotion banner, menu panel and its open button, and the helpers the
// parents' scene shares with them (frame-animated sprites, engine text fields). FloorScene.Build calls Add.
public static class FloorMenuParts
{
    const int BannerCell = 60;
    const int LoadingCellA = 61;
    const int LoadingCellB = 62;
    const int PanelCell = 46;
    const int OpenButtonCell = 50;

    public static void Add(SceneBuild s, GameObject root)
    {
        GameObject manager = s.Root(typeof(StartupManager).Name);
        s.Add<StartupManager>(manager);
        AnimationTimer(s);
        AddBanner(s, root);
        AddMenuPanel(s, root);
        CheckBanner(s, root.transform.FindChild(GameNamesLauncher.Children.Banner));
        CheckPanel(s, root.transform.FindChild(GameNamesLauncher.Children.MenuPanel));
    }

    public static void RequireClips(SceneBuild s, Transform holder, params string[] clips)
    {
        Animation animation = holder != null ? holder.GetComponent<Animation>() : null;
        s.Require(animation != null, (holder != null ? holder.name : "an object") + " has no clips");
        foreach (string clip in clips)
            s.Require(animation.GetClip(clip) != null, holder.name + " lacks the clip " + clip);
    }

    static void CheckBanner(SceneBuild s, Transform banner)
    {
        s.Require(banner != null && banner.GetComponent<PromoBanner>() != null && banner.GetComponent<InputDispatcher>() != null &&
                  banner.collider != null, "the banner is no pressable banner");
        Transform loading = banner.FindChild(banner.name + GameNamesLauncher.Children.LoadingSuffix);
        s.Require(loading != null && loading.GetComponent<SpriteControl>() != null &&
                  ((CompositeSpriteControl)loading.GetComponent<SpriteControl>()).definitions.Length > 0,
                  "the banner's loading sprite has no animation to loop");
        Transform picture = banner.FindChild(banner.name + GameNamesLauncher.Children.PictureSuffix);
        s.Require(picture != null && picture.renderer != null && picture.renderer.sharedMaterial != null &&
                  picture.renderer.sharedMaterial != ContentAssets.AtlasMaterial,
                  "the banner's picture needs a material of its own, or the download would repaint the atlas");
    }

    static void CheckPanel(SceneBuild s, Transform panel)
    {
        s.Require(panel != null && panel.renderer != null && panel.collider != null && panel.GetComponent<InputDispatcher>() != null,
                  "the menu panel cannot be shown and pressed");
        foreach (string field in new[] { GameNamesLauncher.Children.PanelFieldA, GameNamesLauncher.Children.PanelFieldB,
                                         GameNamesLauncher.Children.PanelFieldC })
            s.Require(panel.FindChild(field) != null, "the menu panel lacks " + field);
        RequireClips(s, panel, GameNamesLauncher.Clips.PanelOpen, GameNamesLauncher.Clips.PanelClose);
    }

    // The banner on the home page's top: a press opens its link; its loading sprite loops until the picture
    // (a quad with a material of its own, which the download replaces) shows.
    static void AddBanner(SceneBuild s, GameObject root)
    {
        GameObject banner = s.AtlasSprite(root, GameNamesLauncher.Children.Banner, BannerCell, new Vector3(0.0f, 4.0f, -0.5f),
                                          new Vector2(4.0f, 1.2f), true);
        s.Add<InputDispatcher>(banner);
        s.Label(banner, "Text", "", new Vector3(-1.8f, 0.5f, -0.1f));
        Sprite(s, banner, GameNamesLauncher.Children.Banner + GameNamesLauncher.Children.LoadingSuffix, new Vector3(1.5f, 0.0f, -0.2f),
               0.8f, new[] { new[] { LoadingCellA, LoadingCellB } });
        GameObject picture = s.AtlasSprite(banner, GameNamesLauncher.Children.Banner + GameNamesLauncher.Children.PictureSuffix,
                                           BannerCell, new Vector3(0.0f, 0.0f, -0.15f), new Vector2(3.6f, 1.0f), false);
        Renderer shown = picture.GetComponent<Renderer>();
        shown.sharedMaterial = HalvoContentAuthoring.MakeMaterial("Banner Picture", KitNames.SpriteShader, ContentAssets.Atlas);
        shown.enabled = false;
        s.Add<PromoBanner>(banner);
    }

    // The panel (hidden until opened; its clips end in the panel's own calls) and the button that opens it.
    static void AddMenuPanel(SceneBuild s, GameObject root)
    {
        GameObject panel = s.AtlasSprite(root, GameNamesLauncher.Children.MenuPanel, PanelCell, new Vector3(0.0f, 0.0f, -9.0f),
                                         new Vector2(6.0f, 6.0f), true);
        s.Add<InputDispatcher>(panel);
        s.Clips(panel, s.EventClip(GameNamesLauncher.Clips.PanelOpen, 0.5f, GameNamesLauncher.Messages.OnOpened),
                s.EventClip(GameNamesLauncher.Clips.PanelClose, 0.5f, GameNamesLauncher.Messages.OnClosed));
        string[] fields = { GameNamesLauncher.Children.PanelFieldA, GameNamesLauncher.Children.PanelFieldB, GameNamesLauncher.Children.PanelFieldC };
        for (int i = 0; i < fields.Length; ++i)
            TextField(s, s.Child(panel, fields[i], new Vector3(-2.0f, 2.0f - 1.5f * i, -0.1f)), "-");
        s.Add<MenuPanel>(panel);

        GameObject open = s.AtlasSprite(root, GameNamesLauncher.Children.PanelOpenButton, OpenButtonCell, new Vector3(-3.2f, 4.0f, -0.5f),
                                        new Vector2(1.0f, 1.0f), true);
        s.Add<InputDispatcher>(open);
        TextField(s, s.Child(open, "Caption", new Vector3(-0.4f, 0.2f, -0.1f)), "-");
        s.Add<PanelOpenButton>(open);
    }

    // The frame animations' timer, in the scene from the start (a sprite would make one when it first plays).
    public static void AnimationTimer(SceneBuild s)
    {
        s.Add<SpriteAnimationTimer>(s.Root(KitNames.TimerObjectName));
    }

    // An engine text mesh in the built-in font.
    public static TextMesh TextField(SceneBuild s, GameObject holder, string text)
    {
        TextMesh mesh = s.Add<TextMesh>(holder);
        mesh.text = text;
        s.Add<MeshRenderer>(holder).sharedMaterial = ContentAssets.BuiltinFontMaterial;
        return mesh;
    }

    // A frame-animated sprite of the given side, one animation per cell list (16 frames a second); its
    // static frame is the first cell.
    public static CompositeSpriteControl Sprite(SceneBuild s, GameObject parent, string name, Vector3 localPosition, float side,
                                                int[][] animations)
    {
        return Sprite(s, parent, name, localPosition, side, animations, null);
    }

    // The same with the animations named (null: "Animation" and their index).
    public static CompositeSpriteControl Sprite(SceneBuild s, GameObject parent, string name, Vector3 localPosition, float side,
                                                int[][] animations, string[] names)
    {
        if (animations.Length == 0)
            throw new ContentBuildException(s.Name + ": the sprite \"" + name + "\" needs an animation");
        GameObject holder = s.Child(parent, name, localPosition);
        // The control builds its quad into these when it wakes.
        s.Add<MeshFilter>(holder);
        s.Add<MeshRenderer>(holder).sharedMaterial = ContentAssets.AtlasMaterial;
        CompositeSpriteControl control = s.Add<CompositeSpriteControl>(holder);
        var definitions = new AnimationDefinition[animations.Length];
        for (int a = 0; a < animations.Length; ++a)
        {
            int[] cells = animations[a];
            if (cells.Length == 0)
                throw new ContentBuildException(s.Name + ": the sprite \"" + name + "\" has an animation without frames");
            var definition = new AnimationDefinition(names != null ? names[a] : "Animation" + a);
            definition.frameRate = 16.0f;
            definition.texturePaths = new string[cells.Length];
            definition.frameRecords = new SpriteFrameRecord[cells.Length];
            for (int f = 0; f < cells.Length; ++f)
            {
                definition.texturePaths[f] = name + "/" + a + "/" + f;
                definition.frameRecords[f] = SceneBuild.Frame(cells[f]);
            }
            definitions[a] = definition;
        }
        control.definitions = definitions;
        control.staticFrameRecord = SceneBuild.Frame(animations[0][0]);
        control.width = side;
        control.height = side;
        return control;
    }
}
