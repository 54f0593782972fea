using HalvoEngine;

// The falling game: the controller's root with its sound source and the finishing effect; the items, direct
// children of their group (which has a sound source), each with a rigid body that waits (kinematic, no
// gravity) until the game drops it, a collider and a sound source; four baskets with ids 1 to 4, each with a
// sound source, a spawn point and an idle and an active look (the active one hidden); the ground line and
// the ground.
[ContentScene(GameNames.GameTypes.MiniFalling)]
public sealed class MiniFallingScene : ContentBuilder
{
    public const int Items = 6;
    public const int Baskets = 4;
    const int ItemCell = 22;
    const int BasketCell = 45;
    const int GroundCell = 46;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.5f, 0.6f, 1.0f));
        s.Add<AudioSource>(root).playOnAwake = false;
        s.Emitter(root, GameNames.Children.FinishEffect, new Vector3(0.0f, 2.0f, -0.5f));
        GameObject group = s.Child(root, GameNames.Children.FallingItems, new Vector3(0.0f, 4.0f, -0.2f));
        s.Add<AudioSource>(group).playOnAwake = false;
        for (int i = 1; i <= Items; ++i)
        {
            GameObject item = s.AtlasSprite(group, GameNames.Children.FallingItemPrefix + i, ItemCell + i - 1,
                                            new Vector3(-3.0f + 1.2f * (i - 1), 0.0f, 0.0f), new Vector2(0.8f, 0.8f), true);
            Rigidbody body = s.Add<Rigidbody>(item);
            body.useGravity = false;
            body.isKinematic = true;
            s.Add<AudioSource>(item).playOnAwake = false;
        }
        for (int id = 1; id <= Baskets; ++id)
        {
            GameObject basket = s.Child(root, GameNames.Children.BasketPrefix + id, new Vector3(-3.0f + 2.0f * (id - 1), -3.0f, -0.2f));
            s.Add<AudioSource>(basket).playOnAwake = false;
            s.Child(basket, GameNames.Children.SpawnPoint, new Vector3(0.0f, 0.6f, 0.0f));
            s.AtlasSprite(basket, GameNames.Children.IdleLook, BasketCell, Vector3.zero, new Vector2(1.6f, 1.0f), false);
            GameObject active = s.AtlasSprite(basket, GameNames.Children.ActiveLook, BasketCell + 1, new Vector3(0.0f, 0.0f, -0.05f),
                                              new Vector2(1.6f, 1.0f), false);
            active.GetComponent<MeshRenderer>().enabled = false;
        }
        s.Child(root, GameNames.Children.GroundLine, new Vector3(0.0f, -3.6f, 0.0f));
        s.AtlasSprite(root, GameNames.Children.Ground, GroundCell, new Vector3(0.0f, -4.4f, 0.1f), new Vector2(8.0f, 1.0f), true);
    }
}
