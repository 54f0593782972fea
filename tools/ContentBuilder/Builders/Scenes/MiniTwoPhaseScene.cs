using HalvoEngine;

// The two-phase preparation game as the game plays it (TwoPhaseParts builds and checks it).
[ContentScene(GameNames.GameTypes.MiniTwoPhase)]
public sealed class MiniTwoPhaseScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        TwoPhaseParts.Check(s, TwoPhaseParts.Build(s, new TwoPhaseParts.Layout()));
    }
}
