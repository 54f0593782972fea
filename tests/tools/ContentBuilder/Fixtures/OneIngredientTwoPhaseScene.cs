using HalvoEngine;

// The two-phase scene with one ingredient: the start button would never be revealed.
[ContentScene(GameNames.GameTypes.MiniTwoPhase)]
public sealed class OneIngredientTwoPhaseScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        var layout = new TwoPhaseParts.Layout();
        layout.ingredients = 1;
        TwoPhaseParts.Check(s, TwoPhaseParts.Build(s, layout));
    }
}
