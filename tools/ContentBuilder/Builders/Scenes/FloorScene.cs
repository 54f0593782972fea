using HalvoEngine;

[ContentScene(GameNames.Scenes.Floor)]
public sealed class FloorScene : ContentBuilder
{
    // The gate's atlas cell (past the scenes' titles).
    const int GateCell = 40;
    public const int WaitingSpots = 4;
    // The scroller's pages: the view is one page (the camera's 5 units of half height), three stacked up.
    public const float PageHeight = 10.0f;
    public const float PageWidth = 7.5f;
    public const int Pages = 3;
    public const string PagePrefix = "Page";
    public const string MusicChild = "Music";
    const int BackgroundCell = 63;
    const int PageMarkerCell = 48;
    // The sound the loader plays through the floor's player when the floor is silent.
    const int TransitionSound = 86;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.55f, 0.75f, 0.55f, 1.0f));
        // The arrival gate: tapped once its customer shows (its collider waits off until one arrives); the
        // arrival clip ends opening it, the leaving clip ends making it ready again.
        GameObject gate = s.AtlasSprite(root, GameNames.Children.Gate, GateCell, new Vector3(2.5f, -1.0f, 0.0f),
                                        new Vector2(1.5f, 2.0f), true);
        gate.GetComponent<BoxCollider>().enabled = false;
        s.Clips(gate, s.EventClip(GameNames.Clips.GateArrive, 1.0f, GameNames.Messages.OpenGate),
                s.EventClip(GameNames.Clips.GateLeave, 1.0f, GameNames.Messages.SetReady));
        s.Add<AudioSource>(gate).playOnAwake = false;
        s.Child(gate, GameNames.Children.GateInside, new Vector3(0.0f, -0.2f, 0.1f));
        s.Child(gate, GameNames.Children.GateLights, new Vector3(0.0f, 1.1f, -0.05f));
        // The waiting spots, numbered from 1, in a row left of the gate.
        GameObject spots = s.Child(root, GameNames.Children.Spots, new Vector3(0.0f, -1.0f, 0.0f));
        for (int i = 0; i < WaitingSpots; ++i)
            s.Child(spots, GameNames.Children.SpotPrefix + (GameNames.Children.FirstSpotId + i),
                    new Vector3(-3.0f + 1.5f * i, 0.0f, 0.0f));
        // The intro: its closing clip ends the intro, then starts the customers.
        GameObject intro = s.Child(root, GameNames.Children.Intro, new Vector3(0.0f, 0.0f, 0.0f));
        s.Clips(intro, s.EventClip(GameNames.Clips.IntroClose, 1.5f, GameNames.Messages.FinishIntro,
                                   GameNames.Messages.StartCustomers));
        // The scroller measures its page by the background, a direct child of the root, behind everything.
        s.AtlasSprite(root, GameNamesFoundations.Children.PageBackground, BackgroundCell,
                      new Vector3(0.0f, 0.0f, 1.0f), new Vector2(PageWidth, PageHeight), false);
        // Three pages stacked upwards from the first, each marked at its top left so a page shows which.
        for (int i = 0; i < Pages; ++i)
        {
            GameObject page = s.Child(root, PagePrefix + (i + 1), new Vector3(0.0f, PageHeight * i, 0.0f));
            for (int mark = 0; mark <= i; ++mark)
                s.AtlasSprite(page, "Marker" + (mark + 1), PageMarkerCell,
                              new Vector3(-3.0f + 0.8f * mark, 4.2f, 0.0f), new Vector2(0.6f, 0.6f), false);
        }
        s.AddGameScript(root, "ItemDragger");
        // The sound player, its music on its first child: the floor's loop plays from the start.
        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, MusicChild, Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        Component player = s.AddGameScript(sounds, "SoundBehavior");
        if (player != null)
        {
            int musicId = GameNames.Sounds.Music[0];
            AudioClip loop = HalvoContentAuthoring.MakeClip(GameNames.Sounds.Name(musicId), "sine",
                                                            ContentSounds.Frequency(musicId), ContentSounds.MusicSeconds);
            AudioClip transition = SceneBuild.Effect(TransitionSound);
            s.Set(player, "defaultMusic", loop);
            s.Set(player, "clips", new AudioClip[] { loop, transition });
        }
        // The scene's own script once the game has it; the build runs the game folder from then on.
        s.AddGameScript(root, "FloorController");
        FloorCoreParts.Build(s, root);
        FloorExtraParts.Build(s, root);
        FloorMenuParts.Add(s, root);
    }
}
