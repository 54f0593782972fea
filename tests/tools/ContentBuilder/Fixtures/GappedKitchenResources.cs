using HalvoEngine;

// A prepared kitchen item whose steps skip an order (0 and 2): its preparation would stop at order 1.
[ContentResources]
public sealed class GappedKitchenResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject slice = s.Prefab("Kitchen/GappedSlice", "GappedSlice");
        GameObject root = s.Prefab("Kitchen/Gapped", "Gapped");
        s.Add<ItemPreparation>(root);
        s.Child(root, GameNamesKitchen.Children.BladeTarget);
        s.Child(root, GameNamesKitchen.Children.ButtonTarget);
        GameObject part = s.Child(root, GameNamesKitchen.Children.Sliceable);
        s.Add<MeshFilter>(part).sharedMesh = KitchenPrefabs.OwnQuad("Gapped Quad", 22, new Vector2(2.0f, 1.0f));
        s.Add<MeshRenderer>(part);
        s.Add<MeshStretcher>(part);
        s.Add<SliceableItem>(part).enabled = false;
        s.Add<CompositeSpriteControl>(part);
        SlicePile pile = s.Add<SlicePile>(s.Child(part, GameNamesKitchen.Objects.Pile));
        pile.slicePrefab = slice;
        pile.enabled = false;
        GameObject cover = s.Child(root, GameNamesKitchen.Children.Cover);
        s.Add<BoxCollider>(cover);
        s.Add<CoverRemover>(cover);
        foreach (int order in new[] { 0, 2 })
        {
            GameObject step = s.Child(root, GameNamesKitchen.Objects.StepPrefix + order);
            s.Add<PrepTapStep>(step).order = order;
        }
        KitchenPrefabs.CheckItem(s, root, "Kitchen/Gapped");
    }
}
