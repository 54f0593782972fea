using HalvoEngine;

// What the lever-and-spread game's spreading tool copies: a blob, a still sprite in front of the spread area
// and behind the tool, without a collider so presses pass it by.
[ContentResources]
public sealed class LeverSpreadPrefabs : ContentBuilder
{
    public const float BlobSize = 0.9f;
    public const float BlobZ = -0.2f;
    const int BlobCell = 60;

    public override void Build(SceneBuild s)
    {
        GameObject blob = s.Prefab(GameNamesLeverSpread.Resources.Blob, "Blob");
        blob.transform.localPosition = new Vector3(0.0f, 0.0f, BlobZ);
        MiniPizzaScene.StillSprite(s, blob, new Vector2(BlobSize, BlobSize), "Blob", BlobCell);
    }
}
