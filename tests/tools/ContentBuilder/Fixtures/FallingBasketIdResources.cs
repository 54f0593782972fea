using HalvoEngine;

// A falling scene whose fourth basket has the id 5: the items of basket 4 would find no basket.
[ContentResources]
public sealed class FallingBasketIdResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Root("BasketId");
        MiniFallingScene.Parts(s, root, s.Add<Camera>(s.Child(root, "View")));
        root.transform.Find(GameNames.Children.BasketPrefix + 4).GetComponent<ItemBasket>().id = 5;
        MiniFallingScene.Check(s, root);
    }
}
