using HalvoEngine;

// The eating game's scene: the controller on the scene's root with the texture loader, the table, the mouth
// point and the crumb emitter found by name, the crumb burst, the celebration's emitters and the sound
// player; the game's scripts join them once the game has them.
[ContentScene(GameNames.Scenes.Serving)]
public sealed class ServingScene : ContentBuilder
{
    // The table's atlas cell.
    const int TableCell = 46;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.85f, 0.7f, 0.55f, 1.0f));
        s.AddGameScript(root, "EatingGameController");
        s.AddGameScript(root, "BytesTextureLoader");
        s.AtlasSprite(root, GameNames.Children.Table, TableCell, new Vector3(0.0f, -3.0f, 0.2f), new Vector2(7.0f, 1.0f), false);
        s.Child(root, GameNames.Children.MouthPoint, new Vector3(0.0f, 1.2f, -0.2f));
        s.Emitter(root, GameNames.Children.CrumbEmitter, new Vector3(0.0f, 1.2f, -0.3f));
        GameObject burst = s.Emitter(root, GameNames.Children.CrumbBurst, new Vector3(0.0f, 1.2f, -0.3f)).gameObject;
        s.AddGameScript(burst, "CrumbBurst");
        GameObject celebration = s.Child(root, GameNames.Children.Celebration, new Vector3(0.0f, 3.5f, -0.5f));
        s.AddGameScript(celebration, "CelebrationEmitters");
        s.Emitter(celebration, "Left", new Vector3(-2.5f, 0.0f, 0.0f));
        s.Emitter(celebration, "Right", new Vector3(2.5f, 0.0f, 0.0f));
        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        s.AddGameScript(sounds, "SoundBehavior");
    }
}
