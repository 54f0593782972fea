using HalvoEngine;

// The cooking scene: the station and its characters, checked for what the flow needs.
[ContentScene(GameNames.GameTypes.MiniCooking)]
public sealed class MiniCookingScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        MiniCookingStation.Check(s, MiniCookingStation.Make(s));
    }
}
