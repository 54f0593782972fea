using HalvoEngine;

// The stir-and-serve game: the stirring under the skeleton's camera, the serving 20 units to the right under
// its own; built and checked by StirServeParts.
[ContentScene(GameNames.GameTypes.MiniStirServe)]
public sealed class MiniStirServeScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        StirServeParts.Build(s, new StirServeParts.Variant());
    }
}
