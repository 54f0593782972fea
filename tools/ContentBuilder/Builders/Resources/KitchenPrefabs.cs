using HalvoEngine;

// The kitchen's prefabs: the three slicing items (the third with its cover and preparation steps), the slice
// their piles lay and the drop the pouring items let fall. Fails on an item a slicing stage cannot finish.
[ContentResources]
public sealed class KitchenPrefabs : ContentBuilder
{
    const int FirstItemCell = 22;
    const int CoverCell = 51;
    const int StepCell = 48;
    const int DoneMarkCell = 40;
    const int TapEffectCell = 60;
    const int SliceCell = 26;
    const int DropCell = 61;
    public const int PreparationSteps = 3;
    public static readonly Vector2 ItemSize = new Vector2(3.0f, 1.2f);
    // Where the items come in (the copies keep their prefab's place) and where the tools go on them.
    public static readonly Vector3 ItemAt = new Vector3(0.0f, 0.6f, -1.0f);
    static readonly Vector3 BladeTarget = new Vector3(1.2f, 1.0f, -0.5f);
    static readonly Vector3 ButtonTarget = new Vector3(1.2f, -1.1f, -1.0f);
    static readonly Vector3 PileAt = new Vector3(-1.4f, -2.2f, 0.1f);

    // A quad of its own (a stretcher rewrites it), its left edge held along x: vertices 0 and 1 stay.
    public static Mesh OwnQuad(string name, int cell, Vector2 size)
    {
        Mesh quad = new Mesh();
        quad.name = name;
        float hx = size.x * 0.5f;
        float hy = size.y * 0.5f;
        quad.vertices = new Vector3[] {
            new Vector3(-hx, -hy, 0.0f), new Vector3(-hx, hy, 0.0f), new Vector3(hx, hy, 0.0f), new Vector3(hx, -hy, 0.0f) };
        Rect uv = ContentAssets.CellUV(cell);
        quad.uv = new Vector2[] {
            new Vector2(uv.xMin, uv.yMin), new Vector2(uv.xMin, uv.yMax), new Vector2(uv.xMax, uv.yMax), new Vector2(uv.xMax, uv.yMin) };
        quad.normals = new Vector3[] { -Vector3.forward, -Vector3.forward, -Vector3.forward, -Vector3.forward };
        quad.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
        quad.RecalculateBounds();
        return quad;
    }

    public override void Build(SceneBuild s)
    {
        GameObject slice = s.Prefab(GameNamesKitchen.Resources.Slice, GameNamesKitchen.Objects.Slice);
        s.AtlasSprite(slice, GameNames.Children.Body, SliceCell, Vector3.zero, new Vector2(0.6f, 0.6f), false);
        GameObject drop = s.Prefab(GameNamesKitchen.Resources.Drop, GameNamesKitchen.Objects.Drop);
        s.AtlasSprite(drop, GameNames.Children.Body, DropCell, Vector3.zero, new Vector2(0.3f, 0.4f), false);

        GameObject first = Item(s, GameNamesKitchen.Resources.FirstItem, GameNamesKitchen.Objects.FirstItem, FirstItemCell, slice);
        first.GetComponent<SliceableItem>().keepPile = true;
        GameObject second = Item(s, GameNamesKitchen.Resources.SecondItem, GameNamesKitchen.Objects.SecondItem, FirstItemCell + 1, slice);
        second.GetComponent<SliceableItem>().reverseAtHalf = true;
        Prepared(s, slice);
        foreach (string path in new[] { GameNamesKitchen.Resources.FirstItem, GameNamesKitchen.Resources.SecondItem,
                                        GameNamesKitchen.Resources.ThirdItem })
            CheckItem(s, ContentAssets.Prefabs[path], path);
    }

    static GameObject Item(SceneBuild s, string path, string name, int cell, GameObject slice)
    {
        GameObject root = s.Prefab(path, name);
        root.transform.localPosition = ItemAt;
        Sliceable(s, root, cell, slice, false);
        Targets(s, root);
        return root;
    }

    static void Targets(SceneBuild s, GameObject root)
    {
        s.Child(root, GameNamesKitchen.Children.BladeTarget, BladeTarget);
        s.Child(root, GameNamesKitchen.Children.ButtonTarget, ButtonTarget);
    }

    // The sliceable part: its own quad, the stretcher, the item script with its own cut clip, the pile below.
    static SliceableItem Sliceable(SceneBuild s, GameObject holder, int cell, GameObject slice, bool asleep)
    {
        s.Add<MeshFilter>(holder).sharedMesh = OwnQuad(holder.name + " Quad", cell, ItemSize);
        s.Add<MeshRenderer>(holder).sharedMaterial = ContentAssets.AtlasMaterial;
        s.Add<MeshStretcher>(holder);
        s.Add<AudioSource>(holder).playOnAwake = false;
        SliceableItem item = s.Add<SliceableItem>(holder);
        item.cutClip = SceneBuild.Effect(13);
        GameObject pile = s.Child(holder, GameNamesKitchen.Objects.Pile, PileAt);
        SlicePile slices = s.Add<SlicePile>(pile);
        slices.slicePrefab = slice;
        if (asleep)
        {
            item.enabled = false;
            slices.enabled = false;
        }
        return item;
    }

    // The third item: the cover over it, three steps above it in the orders 0 to 2, the sliceable part
    // asleep until the steps are done and the item has turned.
    static void Prepared(SceneBuild s, GameObject slice)
    {
        GameObject root = s.Prefab(GameNamesKitchen.Resources.ThirdItem, GameNamesKitchen.Objects.ThirdItem);
        root.transform.localPosition = ItemAt;
        s.Add<ItemPreparation>(root);
        Targets(s, root);
        GameObject part = s.Child(root, GameNamesKitchen.Children.Sliceable, Vector3.zero);
        Sliceable(s, part, FirstItemCell + 2, slice, true);
        // The part's control shows its prepared look once the steps are done; its quad is the stretcher's.
        MiniKitchenScene.SpriteOn(s, part, ItemSize, 8.0f, new[] { new[] { FirstItemCell + 2, FirstItemCell + 3 } },
                                  AnimationEndAction.KeepLastFrame);

        GameObject cover = s.Child(root, GameNamesKitchen.Children.Cover, new Vector3(0.0f, 0.0f, -1.5f));
        MiniKitchenScene.SpriteOn(s, cover, new Vector2(3.4f, 1.6f), 8.0f, new[] { new[] { CoverCell, CoverCell + 1 } },
                                  AnimationEndAction.KeepLastFrame);
        s.Pressable(cover, new Vector2(3.4f, 1.6f));
        s.Add<CoverRemover>(cover);
        s.AtlasSprite(cover, GameNamesKitchen.Children.CoverLid, CoverCell, new Vector3(0.0f, 0.9f, -0.05f), new Vector2(1.0f, 0.3f), false);
        Effect(s, cover);
        for (int order = 0; order < PreparationSteps; ++order)
        {
            GameObject step = s.Child(root, GameNamesKitchen.Objects.StepPrefix + order, new Vector3(-1.2f + 1.2f * order, 1.6f, -1.2f));
            MiniKitchenScene.SpriteOn(s, step, new Vector2(0.8f, 0.8f), 8.0f, new[] { new[] { StepCell, StepCell + 1 } },
                                      AnimationEndAction.KeepLastFrame);
            s.Pressable(step, new Vector2(0.8f, 0.8f));
            s.AtlasSprite(step, GameNamesKitchen.Children.DoneMark, DoneMarkCell, new Vector3(0.0f, 0.0f, -0.05f), new Vector2(0.4f, 0.4f), false);
            Effect(s, step);
            s.Add<PrepTapStep>(step).order = order;
        }
    }

    static void Effect(SceneBuild s, GameObject parent)
    {
        GameObject effect = s.Child(parent, GameNamesKitchen.Objects.TapEffect, new Vector3(0.0f, 0.0f, -0.1f));
        MiniKitchenScene.SpriteOn(s, effect, new Vector2(0.9f, 0.9f), 8.0f, new[] { new[] { TapEffectCell, TapEffectCell + 1 } },
                                  AnimationEndAction.KeepLastFrame);
        s.Add<TapEffect>(effect);
    }

    // An item the stage can finish: both targets, a stretcher and its item, a pile with a slice; a prepared
    // item's steps in the orders 0 to n - 1 (a gap stops the preparation at the missing order).
    public static void CheckItem(SceneBuild s, GameObject root, string path)
    {
        foreach (string target in new[] { GameNamesKitchen.Children.BladeTarget, GameNamesKitchen.Children.ButtonTarget })
            if (root.transform.FindChild(target) == null)
                throw new ContentBuildException(s.Name + ": the item " + path + " has no \"" + target + "\"");
        // Everything is built asleep: the searches take sleeping objects too.
        SliceableItem[] items = root.GetComponentsInChildren<SliceableItem>(true);
        SliceableItem item = items.Length == 1 ? items[0] : null;
        if (item == null || item.GetComponent<MeshStretcher>() == null || item.GetComponent<MeshFilter>() == null)
            throw new ContentBuildException(s.Name + ": the item " + path + " has no sliceable part with a stretcher and a mesh");
        SlicePile[] piles = item.GetComponentsInChildren<SlicePile>(true);
        SlicePile pile = piles.Length == 1 ? piles[0] : null;
        if (pile == null || pile.slicePrefab == null || pile.transform.parent != item.transform)
            throw new ContentBuildException(s.Name + ": the item " + path + " has no pile with a slice under its sliceable part");
        if (item.cutStep <= 0.0f || item.emptyExtent >= item.extent)
            throw new ContentBuildException(s.Name + ": the item " + path + " is never used up");
        ItemPreparation preparation = root.GetComponent<ItemPreparation>();
        if (preparation == null)
        {
            if (item.gameObject != root)
                throw new ContentBuildException(s.Name + ": the item " + path + " is not its sliceable part, and nothing prepares it");
            return;
        }
        Transform cover = root.transform.FindChild(GameNamesKitchen.Children.Cover);
        Transform part = root.transform.FindChild(GameNamesKitchen.Children.Sliceable);
        if (cover == null || cover.GetComponent<CoverRemover>() == null || cover.GetComponent<Collider>() == null)
            throw new ContentBuildException(s.Name + ": the item " + path + " has no cover to tap away");
        if (part == null || part.GetComponent<SliceableItem>() != item || part.GetComponent<SpriteControl>() == null)
            throw new ContentBuildException(s.Name + ": the item " + path + " has no \"" + GameNamesKitchen.Children.Sliceable +
                                            "\" with its sliceable item and sprite");
        if (item.enabled || pile.enabled)
            throw new ContentBuildException(s.Name + ": the item " + path + " can be cut before it is prepared");
        PrepTapStep[] steps = root.GetComponentsInChildren<PrepTapStep>(true);
        CheckOrders(s, path, steps);
        foreach (PrepTapStep step in steps)
            if (step.transform.FindChild(GameNamesKitchen.Children.DoneMark) == null || step.GetComponentsInChildren<TapEffect>(true).Length == 0 ||
                step.GetComponent<Collider>() == null || step.GetComponent<InputDispatcher>() == null)
                throw new ContentBuildException(s.Name + ": the step " + step.name + " of " + path + " lacks its mark, effect or press");
    }

    public static void CheckOrders(SceneBuild s, string path, PrepTapStep[] steps)
    {
        var seen = new bool[steps.Length];
        foreach (PrepTapStep step in steps)
        {
            if (step.order < 0 || step.order >= steps.Length || seen[step.order])
                throw new ContentBuildException(s.Name + ": the steps of " + path + " are not in the orders 0 to " + (steps.Length - 1) +
                                                " (step " + step.name + " has " + step.order + ")");
            seen[step.order] = true;
        }
    }
}
