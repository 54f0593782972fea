using HalvoEngine;

// A crank assembly without its second mark: the crank station could not send the second piece anywhere.
[ContentResources]
public sealed class MarklessAssemblyResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Prefab("Stations/Markless", "Markless");
        s.Add<MeshFilter>(root).sharedMesh = KitchenPrefabs.OwnQuad("Markless Quad", 12, new Vector2(2.0f, 1.0f));
        s.Add<MeshRenderer>(root).sharedMaterial = ContentAssets.AtlasMaterial;
        s.Add<MeshStretcher>(root);
        s.Add<SqueezeBag>(root);
        StationsPrefabs.Pivot(s, root, Vector3.zero);
        StationsPrefabs.Handle(s, root, "Handle", new Vector3(0.0f, 4.0f, -0.5f));
        s.Child(root, GameNamesSteps.Shared.FirstMark, new Vector3(1.0f, 0.5f, -0.8f));
        StationsPrefabs.CheckAssembly(s, root, "Stations/Markless");
    }
}
