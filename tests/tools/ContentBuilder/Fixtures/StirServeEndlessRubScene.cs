using HalvoEngine;

// The stir-and-serve scene whose rubbing tool has a mode that is never done.
[ContentScene(GameNames.GameTypes.MiniStirServe)]
public sealed class StirServeEndlessRubScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        var variant = new StirServeParts.Variant();
        variant.rubbingMode = 2;
        StirServeParts.Build(s, variant);
    }
}
