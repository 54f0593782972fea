using HalvoEngine;

// A builder for a scene the list does not have.
[ContentScene("Attic")]
public sealed class AtticScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        s.Skeleton(Color.black);
    }
}
