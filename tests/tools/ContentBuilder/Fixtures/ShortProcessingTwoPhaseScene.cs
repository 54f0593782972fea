using HalvoEngine;

// The two-phase scene whose processing sprite has two animations: the third, whose end closes phase one,
// is missing.
[ContentScene(GameNames.GameTypes.MiniTwoPhase)]
public sealed class ShortProcessingTwoPhaseScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        var layout = new TwoPhaseParts.Layout();
        layout.processingAnimations = 2;
        TwoPhaseParts.Check(s, TwoPhaseParts.Build(s, layout));
    }
}
