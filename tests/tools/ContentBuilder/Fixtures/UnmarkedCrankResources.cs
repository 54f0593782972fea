using HalvoEngine;

// A crank assembly without its second mark: the second piece would have nowhere to go and the bag could
// never be squeezed.
[ContentResources]
public sealed class UnmarkedCrankResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Prefab("Steps/Unmarked", "Unmarked");
        s.Add<MeshFilter>(root).sharedMesh = KitchenPrefabs.OwnQuad("Unmarked Quad", 44, new Vector2(1.0f, 2.0f));
        s.Add<MeshRenderer>(root);
        s.Add<MeshStretcher>(root).stretchVertically = true;
        s.Add<SqueezeBag>(root);
        s.Add<LayerStacker>(s.Child(root, GameNamesSteps.Objects.Stacker)).layerPrefab = root;
        foreach (string part in new[] { GameNamesSteps.Shared.CrankPivot, GameNamesSteps.Shared.CrankFollowerA,
                                        GameNamesSteps.Shared.CrankFollowerB, GameNamesSteps.Shared.FirstMark })
            s.Child(root, part);
        GameObject handle = s.Child(root, GameNamesSteps.Objects.Handle);
        s.Add<BoxCollider>(handle);
        s.Add<InputDispatcher>(handle);
        s.Add<DragRotator>(handle);
        StepPrefabs.CheckAssembly(s, root, "Steps/Unmarked");
    }
}
