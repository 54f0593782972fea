using HalvoEngine;

// The stir-and-serve scene whose pour target loops: its animation never ends, so the pouring item stays.
[ContentScene(GameNames.GameTypes.MiniStirServe)]
public sealed class StirServeLoopingPourScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        var variant = new StirServeParts.Variant();
        variant.pourRepeats = -1;
        StirServeParts.Build(s, variant);
    }
}
