using HalvoEngine;

// The cooking station's spawned pieces, one prefab per dish kind: a small quad on the kind's cell that
// grows in and falls by itself; and the decorate-and-bake decoration.
[ContentResources]
public sealed class CookingPrefabs : ContentBuilder
{
    static readonly int[] Cells = { 49, 50, 51 };

    public override void Build(SceneBuild s)
    {
        string[] paths = GameNamesCooking.Resources.SpawnedPieces;
        if (paths.Length != Cells.Length)
            throw new ContentBuildException(s.Name + ": " + paths.Length + " spawned pieces for " + Cells.Length + " dish kinds");
        for (int kind = 0; kind < paths.Length; ++kind)
        {
            GameObject root = s.Prefab(paths[kind], "SpawnedPiece" + kind);
            s.AtlasSprite(root, GameNames.Children.Body, Cells[kind], Vector3.zero, new Vector2(0.35f, 0.35f), false);
            s.Add<SpawnedPiece>(root);
        }

        // The decorate-and-bake decoration, at the items' depth: a raw and a cooked look.
        GameObject dab = s.Prefab(GameNamesDecorate.Resources.Dab, "Dab");
        dab.transform.position = new Vector3(0.0f, 0.0f, DabZ);
        s.Sprite(dab, new Vector2(0.45f, 0.45f), MiniDecorateScene.Animation("Raw", 0, DabCells[0]),
                 MiniDecorateScene.Animation("Cooked", 0, DabCells[1]));
        s.Add<DecorationDab>(dab);
    }

    public const float DabZ = -1.35f;
    static readonly int[] DabCells = { 60, 61 };
}
