using HalvoEngine;

// What the two-phase game spawns: the mark left at each delivered item and the scatter tool's copy.
[ContentResources]
public sealed class TwoPhasePrefabs : ContentBuilder
{
    const int EffectCell = 49;
    const int CopyCell = 58;
    public const float CopySize = 0.4f;

    public override void Build(SceneBuild s)
    {
        GameObject effect = s.Prefab(GameNamesTwoPhase.Resources.DeliveryEffect, GameNamesTwoPhase.Objects.DeliveryEffect);
        s.AtlasSprite(effect, "Spark", EffectCell, Vector3.zero, new Vector2(0.5f, 0.5f), false);
        GameObject copy = s.Prefab(GameNamesTwoPhase.Resources.Copy, GameNamesTwoPhase.Objects.Copy);
        s.AtlasSprite(copy, "Look", CopyCell, Vector3.zero, new Vector2(CopySize, CopySize), false);
    }
}
