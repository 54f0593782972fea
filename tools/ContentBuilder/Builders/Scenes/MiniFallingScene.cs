using System.Collections.Generic;
using HalvoEngine;

// The falling game: the controller on the root with its sound source and the finishing effect; the sound
// player; the items, direct children of their group (which has a sound source), each with a collider, a
// dispatcher, a rigid body that hangs without gravity until the item drops it and a sound source; four
// baskets with ids 1 to 4, each with a sound source, a spawn point, an idle and an active look (the active
// one hidden), a decoration on a random one of two frames and a hidden copy of its items to show inside;
// the walls that keep the items on the screen; the ground line and the ground. The build refuses a scene
// whose items could not all be put into their baskets.
[ContentScene(GameNames.GameTypes.MiniFalling)]
public sealed class MiniFallingScene : ContentBuilder
{
    public const int Items = 6;
    public const int Baskets = 4;
    const int ItemCell = 22;
    const int BasketCell = 45;
    const int GroundCell = 46;
    const int DecorationCell = 56;
    // The sound player's identifiers: the finishing effect's, and the loader's for a silent scene.
    static readonly int[] Sounds = { 15, 86 };

    // Colliders reach through every plane the scene's objects stand in.
    const float ColliderDepth = 4.0f;
    const float ItemSize = 0.8f;
    const float ItemDepth = 0.2f;
    const float ItemZ = -0.5f;
    const float WallX = 4.2f;
    const float GroundY = -4.4f;
    const float GroundLineY = -3.6f;
    const float BasketY = -2.2f;
    // Half the width every screen of the game shows at least (a portrait 3:4 screen, 10 units high).
    const float ShownHalfWidth = 3.75f;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.5f, 0.6f, 1.0f));
        Transform camera = s.Holder.transform.Find(GameNames.Children.Camera);
        Parts(s, root, camera != null ? camera.GetComponent<Camera>() : null);
        Check(s, root);
    }

    // Everything under the root but the skeleton; the refusal fixtures break one part of it.
    public static void Parts(SceneBuild s, GameObject root, Camera view)
    {
        s.Add<AudioSource>(root).playOnAwake = false;
        FallingItemController controller = s.Add<FallingItemController>(root);
        controller.finishClip = Clip("FallingFinish", 660.0f);
        controller.dropClip = Clip("FallingDrop", 440.0f);
        controller.viewCamera = view;
        ParticleEmitter finish = s.Emitter(root, GameNames.Children.FinishEffect, new Vector3(0.0f, 2.0f, -0.5f));
        s.Add<ParticleSoundEmitter>(finish.gameObject);
        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        ServingParts.SoundPlayer(s, sounds, Sounds);

        GameObject templates = s.Child(root, GameNamesFalling.Children.Templates, new Vector3(0.0f, 50.0f, 0.0f));
        for (int id = 1; id <= Baskets; ++id)
            Basket(s, root, templates, id);

        // The items' plane is in front of the skeleton's dispatcher box, so they fall past it to the ground.
        GameObject group = s.Child(root, GameNames.Children.FallingItems, new Vector3(0.0f, 3.8f, ItemZ));
        s.Add<AudioSource>(group).playOnAwake = false;
        s.Add<FallingItemGroup>(group).startClip = Clip("FallingStart", 520.0f);
        for (int i = 1; i <= Items; ++i)
            Item(s, group, i, new Vector3(-3.0f + 1.2f * (i - 1), 0.0f, 0.0f));

        GameObject walls = s.Child(root, GameNamesFalling.Children.ColliderGroup, Vector3.zero);
        s.Add<BoxCollider>(s.Child(walls, GameNamesFalling.Children.LeftWall, new Vector3(-WallX, 0.0f, 0.0f))).size =
            new Vector3(0.4f, 20.0f, ColliderDepth);
        s.Add<BoxCollider>(s.Child(walls, GameNamesFalling.Children.RightWall, new Vector3(WallX, 0.0f, 0.0f))).size =
            new Vector3(0.4f, 20.0f, ColliderDepth);
        s.Child(root, GameNames.Children.GroundLine, new Vector3(0.0f, GroundLineY, 0.0f));
        GameObject ground = s.AtlasSprite(root, GameNames.Children.Ground, GroundCell, new Vector3(0.0f, GroundY, 0.1f),
                                          new Vector2(2.0f * WallX, 1.0f), true);
        ground.GetComponent<BoxCollider>().size = new Vector3(2.0f * WallX, 1.0f, ColliderDepth);
    }

    static AudioClip Clip(string name, float frequency)
    {
        return HalvoContentAuthoring.MakeClip(name, "sine", frequency, 0.15f);
    }

    static void Basket(SceneBuild s, GameObject root, GameObject templates, int id)
    {
        GameObject basket = s.Child(root, GameNames.Children.BasketPrefix + id, new Vector3(-2.7f + 1.8f * (id - 1), BasketY, -0.1f));
        s.Add<AudioSource>(basket).playOnAwake = false;
        s.Child(basket, GameNames.Children.SpawnPoint, new Vector3(0.0f, 0.3f, -0.05f));
        s.AtlasSprite(basket, GameNames.Children.IdleLook, BasketCell, Vector3.zero, new Vector2(1.6f, 1.0f), false);
        GameObject active = s.AtlasSprite(basket, GameNames.Children.ActiveLook, BasketCell + 1, new Vector3(0.0f, 0.0f, -0.02f),
                                          new Vector2(1.6f, 1.0f), false);
        active.GetComponent<MeshRenderer>().enabled = false;
        // A still of two frames: the decoration keeps the one it starts on.
        AnimationDefinition look = ServingParts.Animation("Decoration", 0, DecorationCell, DecorationCell + 1);
        look.frameRate = 0.0f;
        CompositeSpriteControl decoration = ServingParts.Sprite(s, basket, GameNamesFalling.Children.Decoration, DecorationCell,
                                                                new Vector3(0.55f, -0.35f, -0.04f), new Vector2(0.4f, 0.4f), false, look);
        s.Add<RandomFrameSprite>(decoration.gameObject);
        ItemBasket made = s.Add<ItemBasket>(basket);
        made.id = id;
        made.reactionClipA = Clip("BasketReactionA", 330.0f + 20.0f * id);
        made.reactionClipB = Clip("BasketReactionB", 350.0f + 20.0f * id);
        made.itemPrefab = s.AtlasSprite(templates, GameNamesFalling.Children.CopyPrefix + id, ItemCell + id - 1, Vector3.zero,
                                        new Vector2(ItemSize, ItemSize), false);
    }

    // Item n belongs to basket (n - 1) % 4 + 1 and looks like its copies there.
    static void Item(SceneBuild s, GameObject group, int n, Vector3 at)
    {
        int id = (n - 1) % Baskets + 1;
        GameObject item = s.AtlasSprite(group, GameNames.Children.FallingItemPrefix + n, ItemCell + id - 1, at,
                                        new Vector2(ItemSize, ItemSize), true);
        s.Add<InputDispatcher>(item);
        Rigidbody body = s.Add<Rigidbody>(item);
        body.useGravity = false;
        body.isKinematic = false;
        body.constraints = ServingParts.Upright;
        s.Add<AudioSource>(item).playOnAwake = false;
        FallingItem falling = s.Add<FallingItem>(item);
        falling.id = id;
        falling.pressClip = Clip("ItemPress", 600.0f);
        falling.releaseClip = Clip("ItemRelease", 500.0f);
    }

    // The items must be able to land between the walls and be carried into their own baskets, each basket
    // must show its looks and copies, and the finish must have its effect and sound.
    public static void Check(SceneBuild s, GameObject root)
    {
        Transform sounds = root.transform.Find(GameNames.Children.Sounds);
        SoundBehavior player = sounds != null ? sounds.GetComponent<SoundBehavior>() : null;
        s.Require(player != null, "the scene has no sound player");
        Transform groupAt = root.transform.Find(GameNames.Children.FallingItems);
        Transform wallsAt = root.transform.Find(GameNamesFalling.Children.ColliderGroup);
        Transform groundAt = root.transform.Find(GameNames.Children.Ground);
        s.Require(groupAt != null && wallsAt != null && groundAt != null && groundAt.GetComponent<BoxCollider>() != null,
                  "the scene needs the items' group, the walls and the ground");
        GameObject group = groupAt.gameObject;
        GameObject walls = wallsAt.gameObject;
        GameObject ground = groundAt.gameObject;
        s.Require(root.GetComponent<FallingItemController>().viewCamera != null, "the controller has no camera");
        Transform finish = root.transform.Find(GameNames.Children.FinishEffect);
        s.Require(finish != null && finish.GetComponent<ParticleSoundEmitter>() != null &&
                  finish.GetComponent<ParticleEmitter>() != null, "the finishing effect has no emitter");
        ServingParts.RequireClips(s, player, Sounds);

        var ids = new HashSet<int>();
        foreach (ItemBasket basket in root.GetComponentsInChildren<ItemBasket>(true))
        {
            string name = basket.name;
            s.Require(basket.id >= 1 && basket.id <= Baskets && ids.Add(basket.id), name + ": its id is not one of 1 to 4 once");
            s.Require(basket.GetComponent<AudioSource>() != null && basket.reactionClipA != null && basket.reactionClipB != null,
                      name + " cannot react");
            s.Require(basket.itemPrefab != null, name + " has no copy to show");
            foreach (string look in new[] { GameNames.Children.IdleLook, GameNames.Children.ActiveLook })
            {
                Transform child = basket.transform.Find(look);
                s.Require(child != null && child.GetComponent<Renderer>() != null, name + " has no " + look + " look");
            }
            Transform spawn = basket.transform.Find(GameNames.Children.SpawnPoint);
            s.Require(spawn != null, name + " has no spawn point");
            Vector3 at = spawn.position;
            s.Require(Mathf.Abs(at.x) < ShownHalfWidth && Mathf.Abs(at.y) < SceneBuild.CameraHalfHeight,
                      name + ": the spawn point is off the screen, no item can be carried there");
            s.Require(at.y > GroundLineY, name + ": the spawn point is at or below the ground line");
        }
        s.Require(ids.Count == Baskets, "the scene needs baskets with the ids 1 to 4");

        Bounds floor = new Bounds(ground.transform.position, ground.GetComponent<BoxCollider>().size);
        s.Require(root.transform.Find(GameNames.Children.GroundLine) != null, "no ground line");
        s.Require(group.GetComponent<FallingItemGroup>() != null && group.GetComponent<AudioSource>() != null,
                  "the items' group has no group script or sound source");
        s.Require(group.transform.childCount > 0, "the group holds no item: the scene would end at once");
        float left = walls.transform.Find(GameNamesFalling.Children.LeftWall).position.x;
        float right = walls.transform.Find(GameNamesFalling.Children.RightWall).position.x;
        foreach (Transform child in group.transform)
        {
            string name = child.name;
            FallingItem item = child.GetComponent<FallingItem>();
            s.Require(item != null, name + " under the group is no item: the group would never empty");
            s.Require(ids.Contains(item.id), name + ": no basket has its id " + item.id);
            Rigidbody body = child.GetComponent<Rigidbody>();
            s.Require(body != null && !body.isKinematic, name + " cannot fall: its body is missing or kinematic");
            s.Require(child.GetComponent<Collider>() != null && child.GetComponent<InputDispatcher>() != null,
                      name + " cannot be pressed");
            s.Require(child.GetComponent<AudioSource>() != null, name + " has no sound source");
            Vector3 at = child.position;
            s.Require(at.x > left && at.x < right && at.y > floor.max.y && at.z > floor.min.z && at.z < floor.max.z,
                      name + " does not hang between the walls above the ground");
        }
        s.Require(floor.min.x <= left && floor.max.x >= right, "the ground does not reach from wall to wall");
        // Nothing but the ground, the walls and the other items stands in the items' plane: an item lying on
        // anything else would never have landed.
        float near = ItemZ - ItemDepth / 2.0f;
        float far = ItemZ + ItemDepth / 2.0f;
        foreach (BoxCollider box in root.GetComponentsInChildren<BoxCollider>(true))
        {
            Transform owner = box.transform;
            if (owner == ground.transform || owner.parent == walls.transform || owner.parent == group.transform)
                continue;
            float z = owner.position.z;
            s.Require(z + box.size.z / 2.0f < near || z - box.size.z / 2.0f > far,
                      "\"" + owner.name + "\" stands in the items' plane");
        }
    }
}
