using HalvoEngine;

// The result overlay, added on top of the mini-games and the serving scene: its camera (and the camera's
// GUI layer) stays off until the overlay shows; the result countdown's parts wait on the overlay's layer,
// the countdown disabled until the overlay enables it. The build refuses a countdown that could not run
// to its end: a part missing, a dish without its three cooking stages, a sound without its clip.
[ContentScene(GameNames.Scenes.Overlay)]
public sealed class OverlayScene : ContentBuilder
{
    const int MachineCell = 47;
    const int LightCell = 49;
    const int ButtonCell = 50;
    static readonly int[] Sounds = { 7, 8, 10, 15 };
    public const int CookingStages = 3;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.OverlaySkeleton();
        ResultOverlay overlay = s.Add<ResultOverlay>(root);
        Transform view = root.transform.Find(GameNames.Children.OverlayCamera);
        s.Add<GUILayer>(view.gameObject).enabled = false;

        GameObject result = s.Child(root, GameNames.Children.Result, new Vector3(0.0f, 1.0f, -1.0f));
        s.ParticlesOn(result);
        s.Add<ParticleSoundEmitter>(result);
        ResultCountdown countdown = s.Add<ResultCountdown>(result);
        countdown.enabled = false;
        ServingParts.Sprite(s, result, GameNames.Children.Machine, MachineCell, Vector3.zero, new Vector2(3.0f, 3.0f), false,
                            ServingParts.Animation("Run", -1, MachineCell, LightCell, MachineCell, ButtonCell));
        s.AtlasSprite(result, GameNames.Children.RunningLight, LightCell, new Vector3(1.2f, 1.2f, -0.1f), new Vector2(0.5f, 0.5f), false);

        CompositeSpriteControl button = ServingParts.Sprite(s, root, GameNames.Children.StartButton, ButtonCell, new Vector3(0.0f, -2.8f, -1.0f),
                                                            new Vector2(2.0f, 1.0f), true,
                                                            ServingParts.Animation("Blink", -1, ButtonCell, LightCell));
        s.Add<InputDispatcher>(button.gameObject);
        s.Add<CountdownStartButton>(button.gameObject);

        GameObject timer = s.Child(root, GameNames.Children.Timer, new Vector3(2.0f, 3.0f, -1.0f));
        CountdownTimer clock = s.Add<CountdownTimer>(timer);
        TextMesh text = s.Add<TextMesh>(timer);
        text.text = CountdownTimer.FormatTime(clock.seconds);
        s.Add<MeshRenderer>(timer).sharedMaterial = ContentAssets.BuiltinFontMaterial;

        GameObject display = s.Child(root, GameNames.Children.DishDisplay, new Vector3(0.0f, 1.0f, -1.2f));
        s.Add<CookingDishDisplay>(display);
        // Variant 0 shows game type 1's dish, variant 1 game type 0's; each hidden until its variant shows it,
        // its three frames the cooking stages.
        int[] gameTypes = { 1, 0 };
        foreach (int gameType in gameTypes)
        {
            int cell = DishPrefabs.DishCell(gameType);
            CompositeSpriteControl dish = ServingParts.Sprite(s, display, GameNames.Dishes.Name(gameType), cell, Vector3.zero,
                                                              new Vector2(1.5f, 1.5f), false,
                                                              ServingParts.Animation("Cook", 0, cell, cell + 1, MachineCell));
            dish.GetComponent<MeshRenderer>().enabled = false;
        }
        GameObject steam = s.Emitter(root, GameNames.Children.Steam, new Vector3(0.0f, 2.5f, -1.3f)).gameObject;
        s.Add<EmissionToggle>(steam);
        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        SoundBehavior player = ServingParts.SoundPlayer(s, sounds, Sounds);
        SceneBuild.SetLayer(root, GameNames.Layers.Overlay);
        Check(s, overlay, result, display, player);
    }

    static void Check(SceneBuild s, ResultOverlay overlay, GameObject result, GameObject display, SoundBehavior player)
    {
        Transform root = overlay.transform;
        Transform view = root.Find(GameNames.Children.OverlayCamera);
        s.Require(view != null && view.GetComponent<Camera>() != null && view.GetComponent<GUILayer>() != null,
                  "the overlay's camera needs its GUI layer");
        s.Require(result.GetComponent<ParticleEmitter>() != null, "the countdown's celebration has no emitter");
        s.Require(ServingParts.Animations(result.transform.Find(GameNames.Children.Machine).gameObject) >= 1 &&
                  result.transform.Find(GameNames.Children.RunningLight).GetComponent<Renderer>() != null,
                  "the machine needs its running animation and light");
        Transform button = root.Find(GameNames.Children.StartButton);
        s.Require(button != null && button.GetComponent<Collider>() != null && ServingParts.Animations(button.gameObject) >= 1,
                  "the start button needs a collider and its animation");
        foreach (int gameType in new[] { 1, 0 })
        {
            Transform dish = display.transform.Find(GameNames.Dishes.Name(gameType));
            s.Require(dish != null && ServingParts.Frames(dish.gameObject, 0) >= CookingStages,
                      "the dish " + GameNames.Dishes.Name(gameType) + " needs its " + CookingStages + " cooking stages");
        }
        ServingParts.RequireClips(s, player, Sounds);
    }
}
