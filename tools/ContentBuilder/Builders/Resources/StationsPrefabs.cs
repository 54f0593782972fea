using HalvoEngine;

// The four-station scene's prefabs: the crank assembly the first station puts in (the bag on its root with
// its own quad, stretcher and renderer; the crank's handle, pivot and followers; the two marks; the layer
// stacker), its layer, the copy a tapped falling piece leaves and the spark the painter spawns. Fails on an
// assembly the crank station cannot finish.
[ContentResources]
public sealed class StationsPrefabs : ContentBuilder
{
    const int BagCell = 12;
    const int HandleCell = 13;
    const int PivotCell = 14;
    const int LayerCell = 15;
    const int CopyCell = 16;
    const int SparkCell = 17;
    // The bag shortens from its right edge, which the two pieces follow leftwards.
    public static readonly Vector2 BagSize = new Vector2(3.2f, 1.4f);
    // The pivot in the bag's middle; the crank keeps its handle 4 above it at the start.
    public static readonly Vector3 PivotAt = new Vector3(0.0f, -0.6f, -0.4f);
    public static readonly Vector3 HandleAt = PivotAt + new Vector3(0.0f, 4.0f, -0.5f);
    public static readonly Vector3 FirstMarkAt = new Vector3(1.4f, 0.5f, -0.8f);
    public static readonly Vector3 SecondMarkAt = new Vector3(1.4f, -0.5f, -0.8f);
    public const float CopyRadius = 0.35f;
    public const string AssemblyTag = "GameController";

    // A shader showing its texture, with the crank's progress value.
    public const string ProgressShader = "Shader \"Game/CrankProgress\" {\n" +
        "Properties {\n" +
        "    _MainTex (\"Base\", 2D) = \"white\" {}\n" +
        "    _Progress (\"Progress\", Float) = 0.35\n" +
        "}\n" +
        "SubShader {\n" +
        "    Lighting Off Cull Off Fog { Mode Off }\n" +
        "    BindChannels { Bind \"vertex\", vertex Bind \"TexCoord\", texcoord }\n" +
        "    Pass { SetTexture [_MainTex] { combine texture } }\n" +
        "}\n" +
        "}\n";

    public static Material ProgressMaterial(SceneBuild s, string name)
    {
        Material material = HalvoContentAuthoring.MakeMaterial(name, ProgressShader, ContentAssets.Atlas);
        if (material == null)
            throw new ContentBuildException(s.Name + ": the crank's progress material could not be made");
        return material;
    }

    // A crank's pivot (its renderer carries the progress value) and the two objects that turn with it.
    public static GameObject Pivot(SceneBuild s, GameObject parent, Vector3 at)
    {
        GameObject pivot = s.AtlasSprite(parent, GameNamesSteps.Shared.CrankPivot, PivotCell, at, new Vector2(0.6f, 0.6f), false);
        pivot.GetComponent<MeshRenderer>().sharedMaterial = ProgressMaterial(s, parent.name + " Progress");
        return pivot;
    }

    public static GameObject Handle(SceneBuild s, GameObject parent, string name, Vector3 at)
    {
        GameObject handle = s.AtlasSprite(parent, name, HandleCell, at, new Vector2(1.0f, 1.0f), true);
        s.Add<InputDispatcher>(handle);
        s.Add<DragRotator>(handle);
        return handle;
    }

    public override void Build(SceneBuild s)
    {
        GameObject layer = s.Prefab(GameNamesStations.Resources.Layer, GameNamesStations.Parts.Layer);
        s.AtlasSprite(layer, GameNames.Children.Body, LayerCell, Vector3.zero, new Vector2(0.9f, 0.35f), false);

        GameObject copy = s.Prefab(GameNamesStations.Resources.PieceCopy, GameNamesStations.Parts.PieceCopy);
        s.AtlasSprite(copy, GameNames.Children.Body, CopyCell, Vector3.zero, new Vector2(0.7f, 0.7f), false);
        CapsuleCollider capsule = s.Add<CapsuleCollider>(copy);
        capsule.radius = CopyRadius;
        capsule.height = 2.0f * CopyRadius;
        Rigidbody body = s.Add<Rigidbody>(copy);
        body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotationX | RigidbodyConstraints.FreezeRotationY;

        GameObject spark = s.Prefab(GameNamesStations.Resources.Spark, GameNamesStations.Parts.Spark);
        s.AtlasSprite(spark, GameNames.Children.Body, SparkCell, new Vector3(0.0f, 0.0f, -0.2f), new Vector2(0.5f, 0.5f), false);

        GameObject root = s.Prefab(GameNamesStations.Resources.CrankAssembly, GameNamesStations.Parts.Bag);
        s.Add<MeshFilter>(root).sharedMesh = KitchenPrefabs.OwnQuad("Stations Bag Quad", BagCell, BagSize);
        s.Add<MeshRenderer>(root).sharedMaterial = ContentAssets.AtlasMaterial;
        s.Add<MeshStretcher>(root).stretchVertically = false;
        s.Add<SqueezeBag>(root).reverseAtHalf = true;
        // Tagged: objects with a tag are found by name first, so the assembly's crank finds its own pivot and
        // followers while the final station's, of the same names, wait in the scene.
        GameObject pivot = Pivot(s, root, PivotAt);
        pivot.tag = AssemblyTag;
        s.Child(pivot, GameNamesSteps.Shared.CrankFollowerA, new Vector3(-0.5f, 0.0f, -0.1f)).tag = AssemblyTag;
        s.Child(pivot, GameNamesSteps.Shared.CrankFollowerB, new Vector3(0.5f, 0.0f, -0.1f)).tag = AssemblyTag;
        Handle(s, root, GameNamesStations.Parts.Handle, HandleAt);
        s.Child(root, GameNamesSteps.Shared.FirstMark, FirstMarkAt);
        s.Child(root, GameNamesSteps.Shared.SecondMark, SecondMarkAt);
        s.Add<LayerStacker>(s.Child(root, GameNamesStations.Parts.Stacker, new Vector3(3.0f, -2.0f, -0.2f))).layerPrefab = layer;
        CheckAssembly(s, root, GameNamesStations.Resources.CrankAssembly);
    }

    // The crank station waits for the crank below the assembly, sends the pieces to the two marks and waits
    // for the bag to destroy the whole assembly: the bag must sit on the root with its quad, renderer and
    // stretcher, the stacker (with a layer to copy) below it, and the crank's pivot must carry the progress.
    public static void CheckAssembly(SceneBuild s, GameObject root, string path)
    {
        DragRotator[] cranks = root.GetComponentsInChildren<DragRotator>(true);
        if (cranks.Length != 1 || cranks[0].GetComponent<Collider>() == null || cranks[0].GetComponent<InputDispatcher>() == null)
            throw new ContentBuildException(s.Name + ": " + path + " needs one crank with a collider and a dispatcher");
        foreach (string mark in new[] { GameNamesSteps.Shared.FirstMark, GameNamesSteps.Shared.SecondMark })
            if (root.transform.FindChild(mark) == null)
                throw new ContentBuildException(s.Name + ": " + path + " lacks its mark " + mark);
        if (root.GetComponent<SqueezeBag>() == null || root.GetComponent<MeshFilter>() == null || root.GetComponent<MeshRenderer>() == null ||
            root.GetComponent<MeshStretcher>() == null)
            throw new ContentBuildException(s.Name + ": " + path + "'s root lacks its bag, quad, renderer or stretcher");
        LayerStacker[] stackers = root.GetComponentsInChildren<LayerStacker>(true);
        if (stackers.Length != 1 || stackers[0].gameObject == root || stackers[0].layerPrefab == null)
            throw new ContentBuildException(s.Name + ": " + path + " needs one layer stacker below its bag, with a layer to copy");
        Transform pivot = root.transform.Find(GameNamesSteps.Shared.CrankPivot);
        if (pivot == null || pivot.GetComponent<Renderer>() == null || pivot.GetComponent<Renderer>().sharedMaterial == null)
            throw new ContentBuildException(s.Name + ": " + path + "'s crank pivot has no material for the progress value");
        foreach (string follower in new[] { GameNamesSteps.Shared.CrankFollowerA, GameNamesSteps.Shared.CrankFollowerB })
            if (FindBelow(root.transform, follower) == null)
                throw new ContentBuildException(s.Name + ": " + path + " lacks the crank's follower " + follower);
    }

    public static Transform FindBelow(Transform parent, string name)
    {
        if (parent.name == name)
            return parent;
        foreach (Transform child in parent)
        {
            Transform found = FindBelow(child, name);
            if (found != null)
                return found;
        }
        return null;
    }
}
