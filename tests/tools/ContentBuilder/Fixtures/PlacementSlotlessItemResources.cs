using HalvoEngine;

// A placement scene whose slot for one item carries another name: the item could never be placed.
[ContentResources]
public sealed class PlacementSlotlessItemResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Root("SlotlessItem");
        MiniPlacementScene.Parts(s, root);
        Transform slots = root.transform.Find(GameNamesPlacement.Objects.Slots);
        slots.Find(GameNamesPlacement.SlotPrefix + "Berry").name = GameNamesPlacement.SlotPrefix + "Bery";
        MiniPlacementScene.Check(s, root);
    }
}
