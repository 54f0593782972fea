using HalvoEngine;

// The deliver-and-stir scene with its second tool out of its character's hand: it could never be presented.
[ContentScene(GameNames.GameTypes.MiniDeliverStir)]
public sealed class DeliverStirLooseTool : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = DeliverStirParts.Build(s);
        ToolSequencer tools = root.GetComponentsInChildren<ToolSequencer>(true)[0];
        tools.secondTool.transform.parent = root.transform;
        DeliverStirParts.Check(s, root);
    }
}
