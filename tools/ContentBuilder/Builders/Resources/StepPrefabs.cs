using HalvoEngine;

// The step scene's prefabs: the first step's slot sequence (a drop slot as its gate, a row of fill slots and
// the crank assembly as its final piece: the bag root with its own quad, stretcher and bag, the stacker, the
// two marks and the crank with its pivot, followers and handle), the layer it stacks, the two kinds of
// pieces around the bowls and the painter's sparkle. Fails on slots or an assembly a player cannot finish.
[ContentResources]
public sealed class StepPrefabs : ContentBuilder
{
    const int BagCell = 44;
    const int LayerCell = 52;
    const int PivotCell = 47;
    const int HandleCell = 50;
    const int PieceACell = 56;
    const int PartCell = 59;
    const int PieceBCell = 57;
    const int SparkleCell = 49;
    const int IgnoreRaycastLayer = 2;
    public static readonly Vector3 AssemblyAt = new Vector3(0.0f, 0.8f, -0.5f);
    // On the sequence: the gate above the assembly (which lies on its side until the closing quarter turn
    // stands it up), the slots in a row below it.
    public static readonly Vector3 GateAt = new Vector3(0.0f, 1.9f, -0.2f);
    public static readonly Vector3[] SlotPoints = { new Vector3(-1.2f, -1.9f, -0.2f), new Vector3(0.0f, -1.9f, -0.2f),
                                                    new Vector3(1.2f, -1.9f, -0.2f) };
    public static readonly Vector2 BagSize = new Vector2(1.2f, 2.4f);
    // The pivot under the bag; the handle 4 units above it (the crank's circle), in front.
    public static readonly Vector3 PivotAt = new Vector3(0.0f, -1.6f, -0.1f);
    public static readonly Vector3 FirstMarkAt = new Vector3(-0.9f, 1.0f, -0.3f);
    public static readonly Vector3 SecondMarkAt = new Vector3(0.9f, 1.0f, -0.3f);

    public override void Build(SceneBuild s)
    {
        GameObject layer = s.Prefab(GameNamesSteps.Resources.Layer, GameNamesSteps.Objects.Layer);
        s.AtlasSprite(layer, GameNames.Children.Body, LayerCell, Vector3.zero, new Vector2(0.8f, 0.8f), false);
        GameObject sparkle = s.Prefab(GameNamesSteps.Resources.Sparkle, GameNamesSteps.Objects.Spawned);
        s.AtlasSprite(sparkle, GameNames.Children.Body, SparkleCell, new Vector3(0.0f, 0.0f, -0.2f), new Vector2(0.4f, 0.4f), false);
        PieceA(s);
        PieceB(s);
        GameObject sequence = CrankSlots(s, GameNamesSteps.Resources.CrankSlots, layer);
        CheckSlots(s, sequence, GameNamesSteps.Resources.CrankSlots);
    }

    // The first bowl's pieces: a body (frozen in the ring, falling in the pot), a small collider that rays
    // pass through, a sprite, and two hidden parts with sprites of their own that the pour reveals. Nothing
    // recolours or fades a piece or a part, so on opaque cells they draw unblended (the rings and the pot's
    // pile are most of the delivering step's fill).
    static void PieceA(SceneBuild s)
    {
        GameObject piece = s.Prefab(GameNamesSteps.Resources.PieceA, GameNamesSteps.Objects.PieceA);
        piece.layer = IgnoreRaycastLayer;
        s.Add<MeshRenderer>(piece).sharedMaterial = ContentAssets.UnfadedSpriteMaterial(PieceACell, PieceACell + 1);
        MiniKitchenScene.SpriteOn(s, piece, new Vector2(0.35f, 0.35f), 8.0f, new[] { new[] { PieceACell, PieceACell + 1 } });
        s.Add<BoxCollider>(piece).size = new Vector3(0.3f, 0.3f, 0.3f);
        s.Add<Rigidbody>(piece);
        foreach (string name in new[] { GameNamesSteps.Objects.PiecePart1, GameNamesSteps.Objects.PiecePart2 })
        {
            GameObject part = s.Child(piece, name, new Vector3(name == GameNamesSteps.Objects.PiecePart1 ? -0.08f : 0.08f, 0.05f, -0.05f));
            part.layer = IgnoreRaycastLayer;
            s.Add<MeshRenderer>(part).sharedMaterial = ContentAssets.UnfadedSpriteMaterial(PartCell, PartCell + 1);
            MiniKitchenScene.SpriteOn(s, part, new Vector2(0.12f, 0.12f), 8.0f, new[] { new[] { PartCell, PartCell + 1 } });
            part.GetComponent<MeshRenderer>().enabled = false;
        }
    }

    // The tapped pieces' copies and the second bowl's pieces: a body and a capsule that rays pass through
    // (the tapping tests the capsule itself, and a ring around a bowl must not catch the bowl's presses).
    // Unblended as the first bowl's pieces.
    static void PieceB(SceneBuild s)
    {
        GameObject piece = s.Prefab(GameNamesSteps.Resources.PieceB, GameNamesSteps.Objects.PieceB);
        GameObject body = s.AtlasSprite(piece, GameNames.Children.Body, PieceBCell, Vector3.zero, new Vector2(0.6f, 0.6f), false);
        body.GetComponent<MeshRenderer>().sharedMaterial = ContentAssets.UnfadedSpriteMaterial(PieceBCell);
        SceneBuild.SetLayer(body, IgnoreRaycastLayer);
        piece.layer = IgnoreRaycastLayer;
        CapsuleCollider capsule = s.Add<CapsuleCollider>(piece);
        capsule.radius = 0.3f;
        capsule.height = 0.6f;
        s.Add<Rigidbody>(piece);
    }

    // The sequence on the prefab's root, so that the copy the activity waits for goes when the sequence does.
    public static GameObject CrankSlots(SceneBuild s, string path, GameObject layer)
    {
        GameObject sequence = s.Prefab(path, GameNamesSteps.Objects.CrankSlots);
        sequence.transform.localPosition = AssemblyAt;
        return SlotSequences.Fill(s, sequence, Assembly(s, sequence, layer), GateAt, SlotPoints);
    }

    // The crank and the stacker sleep until the sequence's turn wakes them.
    static GameObject Assembly(SceneBuild s, GameObject sequence, GameObject layer)
    {
        GameObject root = s.Child(sequence, GameNamesSlots.Children.FinalPiece, Vector3.zero);
        root.transform.localRotation = Quaternion.Euler(0.0f, 0.0f, -90.0f);
        // The bag's own quad: the stretcher rewrites it, its bottom edge held.
        s.Add<MeshFilter>(root).sharedMesh = KitchenPrefabs.OwnQuad("Steps Bag Quad", BagCell, BagSize);
        s.Add<MeshRenderer>(root).sharedMaterial = ContentAssets.AtlasMaterial;
        s.Add<MeshStretcher>(root).stretchVertically = true;
        s.Add<SqueezeBag>(root).reverseAtHalf = true;
        GameObject stacker = s.Child(root, GameNamesSteps.Objects.Stacker, new Vector3(2.2f, -3.6f, -0.2f));
        LayerStacker stacking = s.Add<LayerStacker>(stacker);
        stacking.layerPrefab = layer;
        stacking.enabled = false;
        s.Child(root, GameNamesSteps.Shared.FirstMark, FirstMarkAt);
        s.Child(root, GameNamesSteps.Shared.SecondMark, SecondMarkAt);
        s.AtlasSprite(root, GameNamesSteps.Shared.CrankPivot, PivotCell, PivotAt, new Vector2(0.8f, 0.8f), false);
        s.Child(root, GameNamesSteps.Shared.CrankFollowerA, PivotAt + new Vector3(-1.0f, 0.0f, 0.0f));
        s.Child(root, GameNamesSteps.Shared.CrankFollowerB, PivotAt + new Vector3(1.0f, 0.0f, 0.0f));
        GameObject handle = s.AtlasSprite(root, GameNamesSteps.Objects.Handle, HandleCell, PivotAt + new Vector3(0.0f, 4.0f, -0.5f),
                                          new Vector2(0.9f, 0.9f), true);
        s.Add<InputDispatcher>(handle);
        s.Add<DragRotator>(handle).enabled = false;
        return root;
    }

    static T First<T>(GameObject root) where T : Component
    {
        T[] found = root.GetComponentsInChildren<T>(true);
        return found.Length > 0 ? found[0] : null;
    }

    // Slots the step can fill (a drop slot as the gate, fill slots of the indices 0 to n - 1) in front of an
    // assembly it can finish, asleep until the turn.
    public static void CheckSlots(SceneBuild s, GameObject sequence, string path)
    {
        SlotSequences.Check(s, sequence, path);
        CheckAssembly(s, sequence.transform.FindChild(GameNamesSlots.Children.FinalPiece).gameObject, path + "'s final piece");
    }

    // An assembly the step can finish: a crank on the assembly or below it with a collider to press, its
    // pivot and followers, the two marks, a stacker below a bag whose stretcher and mesh it can shorten, a
    // layer to copy, and squeezes that empty the bag.
    public static void CheckAssembly(SceneBuild s, GameObject root, string path)
    {
        DragRotator crank = First<DragRotator>(root);
        if (crank == null || crank.GetComponent<Collider>() == null || crank.GetComponent<InputDispatcher>() == null)
            throw new ContentBuildException(s.Name + ": the crank assembly " + path + " has no crank handle to press");
        foreach (string part in new[] { GameNamesSteps.Shared.CrankPivot, GameNamesSteps.Shared.CrankFollowerA,
                                        GameNamesSteps.Shared.CrankFollowerB, GameNamesSteps.Shared.FirstMark,
                                        GameNamesSteps.Shared.SecondMark })
            if (root.transform.FindChild(part) == null)
                throw new ContentBuildException(s.Name + ": the crank assembly " + path + " lacks its \"" + part + "\"");
        SqueezeBag bag = root.GetComponent<SqueezeBag>();
        MeshFilter filter = root.GetComponent<MeshFilter>();
        if (bag == null || root.GetComponent<MeshStretcher>() == null || filter == null || filter.sharedMesh == null ||
            root.GetComponent<Renderer>() == null)
            throw new ContentBuildException(s.Name + ": the crank assembly " + path + " has no bag with its mesh, stretcher and renderer on its root");
        if (!(bag.squeezeStep > 0.0f) || !(bag.extent > bag.emptyExtent))
            throw new ContentBuildException(s.Name + ": the bag of " + path + " would never be squeezed empty");
        LayerStacker stacker = First<LayerStacker>(root);
        if (stacker == null || stacker.transform.parent != root.transform || stacker.layerPrefab == null)
            throw new ContentBuildException(s.Name + ": the crank assembly " + path + " has no stacker with a layer right below its bag");
    }
}
