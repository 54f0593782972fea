using HalvoEngine;

// The cooking station's spawned pieces, one prefab per dish kind: a small quad on the kind's cell that
// grows in and falls by itself.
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
    }
}
