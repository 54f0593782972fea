using HalvoEngine;

// The result overlay, added on top of the mini-games and the serving scene: its camera stays off until the
// overlay shows; the result countdown's parts wait on the overlay's layer (the countdown's scripts join
// them once the game has them, the countdown disabled until the overlay enables it).
[ContentScene(GameNames.Scenes.Overlay)]
public sealed class OverlayScene : ContentBuilder
{
    const int MachineCell = 47;
    const int LightCell = 49;
    const int ButtonCell = 50;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.OverlaySkeleton();
        s.AddGameScript(root, "ResultOverlay");
        GameObject result = s.Child(root, GameNames.Children.Result, new Vector3(0.0f, 1.0f, -1.0f));
        Behaviour countdown = s.AddGameScript(result, "ResultCountdown") as Behaviour;
        if (countdown != null)
            countdown.enabled = false;
        s.AtlasSprite(result, GameNames.Children.Machine, MachineCell, Vector3.zero, new Vector2(3.0f, 3.0f), false);
        s.AtlasSprite(result, GameNames.Children.RunningLight, LightCell, new Vector3(1.2f, 1.2f, -0.1f),
                      new Vector2(0.5f, 0.5f), false);
        GameObject button = s.AtlasSprite(root, GameNames.Children.StartButton, ButtonCell, new Vector3(0.0f, -2.8f, -1.0f),
                                          new Vector2(2.0f, 1.0f), true);
        s.Add<InputDispatcher>(button);
        s.AddGameScript(button, "CountdownStartButton");
        GameObject timer = s.Child(root, GameNames.Children.Timer, new Vector3(2.0f, 3.0f, -1.0f));
        s.Add<TextMesh>(timer).text = "6";
        s.Add<MeshRenderer>(timer).sharedMaterial = ContentAssets.BuiltinFontMaterial;
        s.AddGameScript(timer, "CountdownTimer");
        GameObject display = s.Child(root, GameNames.Children.DishDisplay, new Vector3(0.0f, 1.0f, -1.2f));
        s.AddGameScript(display, "CookingDishDisplay");
        // Variant 0 shows game type 1's dish, variant 1 game type 0's.
        string[] variants = { GameNames.Dishes.Name(1), GameNames.Dishes.Name(0) };
        for (int v = 0; v < variants.Length; ++v)
            s.AtlasSprite(display, variants[v], DishPrefabs.DishCell(v == 0 ? 1 : 0), Vector3.zero, new Vector2(1.5f, 1.5f), false);
        s.Emitter(root, GameNames.Children.Steam, new Vector3(0.0f, 2.5f, -1.3f));
        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        s.AddGameScript(sounds, "SoundBehavior");
        SceneBuild.SetLayer(root, GameNames.Layers.Overlay);
    }
}
