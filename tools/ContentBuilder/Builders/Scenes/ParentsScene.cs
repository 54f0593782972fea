using HalvoEngine;

[ContentScene(GameNames.Scenes.Parents)]
public sealed class ParentsScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(new Color(0.6f, 0.65f, 0.8f, 1.0f));
    }
}
