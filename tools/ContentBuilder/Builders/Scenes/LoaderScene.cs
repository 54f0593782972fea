using HalvoEngine;

// The transition, added on top of the scene it leaves: no camera of its own (the scenes' cameras all see
// the same view); the loader object with its closing and opening clips, which lower its curtain over the
// old scene and raise it off the new one, and its sound source. The title, label and dispatcher box ride
// on the curtain, so nothing shows over the scene below while the curtain is up.
[ContentScene(GameNames.Scenes.Loader)]
public sealed class LoaderScene : ContentBuilder
{
    const float Up = 10.0f;
    const float Length = 0.5f;
    const int CurtainCell = 51;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Root(s.Name);
        Vector3 raised = new Vector3(0.0f, Up, -5.0f);
        GameObject curtain = s.AtlasSprite(root, GameNames.Children.Curtain, CurtainCell, raised, new Vector2(8.0f, 10.0f), false);
        s.AtlasSprite(curtain, GameNames.Children.Title, ContentAssets.SceneCell(s.Index), new Vector3(0.0f, 1.0f, -0.1f),
                      new Vector2(4.0f, 4.0f), false);
        s.Label(curtain, GameNames.Children.Label, s.Name, new Vector3(-2.0f, -2.0f, -0.1f));
        s.DispatcherBox(curtain, GameNames.Children.Dispatcher, new Vector3(0.0f, -4.0f, -0.1f), new Vector2(8.0f, 1.5f));
        s.Clips(root, s.SlideClip(GameNames.Clips.LoaderClose, Length, GameNames.Children.Curtain, raised, 0.0f),
                s.SlideClip(GameNames.Clips.LoaderOpen, Length, GameNames.Children.Curtain,
                            new Vector3(0.0f, 0.0f, raised.z), Up));
        s.Add<AudioSource>(root).playOnAwake = false;
        Component loader = s.AddGameScript(root, "SceneLoader");
        if (loader != null)
        {
            // Two short rising and falling chirps for the curtain.
            s.Set(loader, "closeSound", HalvoContentAuthoring.MakeClip(GameNames.Clips.LoaderClose, "chirp", 330.0f, Length));
            s.Set(loader, "openSound", HalvoContentAuthoring.MakeClip(GameNames.Clips.LoaderOpen, "chirp", 440.0f, Length));
        }
    }
}
