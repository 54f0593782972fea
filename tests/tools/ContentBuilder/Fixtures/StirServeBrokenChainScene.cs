using HalvoEngine;

// The stir-and-serve scene whose dropped item keeps its first animation's last frame: it never reaches
// animation 1, so it is never destroyed and the serving waits for ever.
[ContentScene(GameNames.GameTypes.MiniStirServe)]
public sealed class StirServeBrokenChainScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        var variant = new StirServeParts.Variant();
        variant.dropChain = AnimationEndAction.KeepLastFrame;
        StirServeParts.Build(s, variant);
    }
}
