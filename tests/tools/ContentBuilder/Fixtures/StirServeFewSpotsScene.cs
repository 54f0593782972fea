using HalvoEngine;

// The stir-and-serve scene with fewer spots than the scrub cycles reveal until the target is clean.
[ContentScene(GameNames.GameTypes.MiniStirServe)]
public sealed class StirServeFewSpotsScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        var variant = new StirServeParts.Variant();
        variant.spots = 20;
        StirServeParts.Build(s, variant);
    }
}
