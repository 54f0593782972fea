using HalvoEngine;

// What the pizza and the cookie box spawn: the spreading tool's blob (a sprite control whose blob animation
// holds the frames a new blob picks from) and the small marks put where an ingredient, a topping or a box
// cookie lands.
[ContentResources]
public sealed class PizzaPrefabs : ContentBuilder
{
    public const float BlobSize = 0.35f;
    // In front of the pizza and its inner area, behind the tool.
    public const float BlobZ = -0.1f;
    static readonly int[] BlobCells = { 59, 60, 61, 62 };
    const int EffectCell = 49;

    public override void Build(SceneBuild s)
    {
        GameObject blob = s.Prefab(GameNamesPizza.Resources.Blob, "Blob");
        blob.transform.localPosition = new Vector3(0.0f, 0.0f, BlobZ);
        MiniPizzaScene.StillSprite(s, blob, new Vector2(BlobSize, BlobSize), GameNamesPizza.BlobAnimation, BlobCells);
        s.Add<SpreadBlob>(blob);
        foreach (string path in new[] { GameNamesPizza.Resources.PlaceEffect, GameNamesPizza.Resources.CookieEffect })
        {
            GameObject effect = s.Prefab(path, "Effect");
            s.AtlasSprite(effect, "Spark", EffectCell, Vector3.zero, new Vector2(0.4f, 0.4f), false);
        }
    }
}
