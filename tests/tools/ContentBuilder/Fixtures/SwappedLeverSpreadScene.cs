using HalvoEngine;

// The lever-and-spread scene with the item's character before the tool's: the tool asks the first
// character found for itself, so it would never be handed over.
[ContentScene(GameNames.GameTypes.MiniLeverSpread)]
public sealed class SwappedLeverSpreadScene : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(Color.black);
        s.Add<CharacterAnimator>(s.Child(root, GameNamesLeverSpread.Objects.ItemHolder, Vector3.zero));
        GameObject holder = s.Child(root, GameNamesLeverSpread.Objects.SpreadHolder, Vector3.zero);
        s.Add<CharacterAnimator>(holder);
        ParentingDragItem tool = s.Add<ParentingDragItem>(s.Child(holder, GameNamesLeverSpread.Objects.Spreader, Vector3.zero));
        LeverSpreadChecks.CheckFirstCharacter(s, root, tool);
    }
}
