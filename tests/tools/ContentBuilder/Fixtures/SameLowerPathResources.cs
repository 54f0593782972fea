using HalvoEngine;

// Two resources whose paths differ in case only: a look-up could not tell them apart.
[ContentResources]
public sealed class SameLowerPathResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        HalvoContentAuthoring.AddResource("Texts/Table", HalvoContentAuthoring.MakeTextAsset("first", new byte[] { 1 }));
        HalvoContentAuthoring.AddResource("texts/TABLE", HalvoContentAuthoring.MakeTextAsset("second", new byte[] { 2 }));
    }
}
