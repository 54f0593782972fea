using HalvoEngine;

// The two-phase scene with five carried items: the game ends only at the sixth delivery.
[ContentScene(GameNames.GameTypes.MiniTwoPhase)]
public sealed class FiveItemsTwoPhaseScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        var layout = new TwoPhaseParts.Layout();
        layout.carriedItems = 5;
        TwoPhaseParts.Check(s, TwoPhaseParts.Build(s, layout));
    }
}
