using HalvoEngine;

// The lever-and-spread game: the lever phase under the skeleton's camera (the character holding the item, the
// target it must fall onto, the lever with its pump clip, the press sprite, the pump particles and the lever's
// celebration), the spread phase 20 units to the right under its own camera, off until the switch (the spread
// area, the character holding the spreading tool, the game's celebration), the director and the sound player.
// Fails on content a flow cannot finish.
[ContentScene(GameNames.GameTypes.MiniLeverSpread)]
public sealed class MiniLeverSpreadScene : ContentBuilder
{
    public const float SpreadX = 20.0f;
    const int SpreadAreaCell = 62;
    const int ItemHolderCell = 32;
    const int SpreadHolderCell = 34;
    const int ItemCell = 56;
    const int TargetCell = 44;
    const int LeverCell = 50;
    const int PressCell = 22;
    const int ToolCell = 47;
    public const int PressFrames = 4;
    public static readonly Vector3 TargetAt = new Vector3(0.6f, -2.6f, -0.8f);
    public static readonly Vector2 TargetSize = new Vector2(2.2f, 1.0f);
    public static readonly Vector3 LeverAt = new Vector3(2.7f, -0.6f, -1.5f);
    public static readonly Vector3 AreaAt = new Vector3(SpreadX, 0.3f, 0.1f);
    public static readonly Vector2 AreaSize = new Vector2(6.4f, 4.8f);
    // The effects the game asks for: the characters' reactions, the blobs, the celebration, the fall, the
    // lever's drag, spring, snap and finish, the spread phase, the loader.
    static readonly int[] Sounds = { 0, 1, 2, 15, 46, 47, 48, 50, 52, 53, 86 };

    static GameObject Prefab(SceneBuild s, string path)
    {
        GameObject prefab;
        if (!ContentAssets.Prefabs.TryGetValue(path, out prefab))
            throw new ContentBuildException(s.Name + ": no prefab " + path);
        return prefab;
    }

    static GameObject Character(SceneBuild s, GameObject parent, string name, int cell, Vector3 at)
    {
        GameObject character = s.AtlasSprite(parent, name, cell, at, new Vector2(1.4f, 1.4f), false);
        s.Clips(character, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        s.Add<CharacterAnimator>(character);
        return character;
    }

    static ParticleSoundEmitter Celebration(SceneBuild s, GameObject parent, string name, Vector3 at)
    {
        GameObject holder = s.Child(parent, name, at);
        s.ParticlesOn(holder, true);
        return s.Add<ParticleSoundEmitter>(holder);
    }

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.71f, 0.6f, 1.0f));
        // The title and label go behind the game.
        foreach (string behind in new[] { GameNames.Children.Title, GameNames.Children.Label })
        {
            Transform part = root.transform.Find(behind);
            part.localPosition = new Vector3(part.localPosition.x, part.localPosition.y, 1.0f);
        }
        FloorMenuParts.AnimationTimer(s);

        Camera leverView = s.Holder.transform.Find(GameNames.Children.Camera).GetComponent<Camera>();
        s.Add<AudioListener>(leverView.gameObject);
        // Tagged as the main camera too: the pointer's world point comes through whichever is on.
        Camera spreadView = s.MainCamera(new Color(0.45f, 0.66f, 0.62f, 1.0f));
        spreadView.gameObject.name = GameNamesLeverSpread.Objects.SpreadCamera;
        spreadView.transform.localPosition = new Vector3(SpreadX, 0.0f, -10.0f);
        spreadView.enabled = false;

        // The spread phase first: its character is the first one the tool finds.
        GameObject stage = s.Child(root, GameNamesLeverSpread.Objects.SpreadStage, Vector3.zero);
        ParentingDragItem tool = BuildSpread(s, root, stage);
        GameObject itemHolder = BuildLever(s, root);

        GameObject director = s.Child(root, GameNamesLeverSpread.Objects.Director, Vector3.zero);
        LeverAndSpreadDirector game = s.Add<LeverAndSpreadDirector>(director);
        game.leverCamera = leverView;
        game.spreadCamera = spreadView;
        MiniPizzaScene.SoundPlayer(s, root, Sounds);

        LeverSpreadChecks.CheckSpreader(s, tool);
        LeverSpreadChecks.CheckFirstCharacter(s, root, tool);
        CheckLever(s, root, itemHolder);
    }

    // The area hangs from the root itself, where the content probe looks for it.
    static ParentingDragItem BuildSpread(SceneBuild s, GameObject root, GameObject stage)
    {
        GameObject area = s.AtlasSprite(root, GameNames.Children.SpreadArea, SpreadAreaCell, AreaAt, AreaSize, true);
        s.Add<SpreadArea>(area);
        LeverSpreadChecks.CheckSpreadArea(s, area);

        GameObject holder = Character(s, stage, GameNamesLeverSpread.Objects.SpreadHolder, SpreadHolderCell,
                                      new Vector3(SpreadX + 2.3f, -3.4f, -0.8f));
        GameObject tool = s.Child(holder, GameNamesLeverSpread.Objects.Spreader, new Vector3(-0.7f, 0.7f, -0.7f));
        MiniKitchenScene.SpriteOn(s, tool, new Vector2(0.6f, 1.0f), 8.0f, new[] { SceneBuild.Run(ToolCell, 4) });
        s.Pressable(tool, new Vector2(0.6f, 1.0f));
        s.Child(tool, GameNamesLeverSpread.Children.Tip, new Vector3(0.0f, -0.45f, 0.0f));
        ParentingDragItem spreader = s.Add<ParentingDragItem>(tool);
        spreader.prefab = Prefab(s, GameNamesLeverSpread.Resources.Blob);
        Celebration(s, stage, GameNames.Children.Celebration, new Vector3(SpreadX, 3.6f, -0.6f));
        return spreader;
    }

    static GameObject BuildLever(SceneBuild s, GameObject root)
    {
        GameObject holder = Character(s, root, GameNamesLeverSpread.Objects.ItemHolder, ItemHolderCell, new Vector3(-2.2f, 2.6f, -0.8f));
        GameObject item = s.Child(holder, GameNamesLeverSpread.Objects.Item, new Vector3(0.8f, -0.3f, -0.2f));
        MiniKitchenScene.SpriteOn(s, item, new Vector2(0.9f, 0.9f), 8.0f, new[] { SceneBuild.Run(ItemCell, 2) });
        // Deep enough along z to meet the target whatever its own depth.
        s.Add<BoxCollider>(item).size = new Vector3(0.9f, 0.9f, 1.0f);
        s.Add<InputDispatcher>(item);
        Rigidbody body = s.Add<Rigidbody>(item);
        body.useGravity = false;
        body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotation;
        s.Clips(item, s.EventClip("Settle", 0.5f));
        s.Add<FreeFallItem>(item);

        GameObject target = s.AtlasSprite(root, GameNamesLeverSpread.Objects.Target, TargetCell, TargetAt, TargetSize, false);
        s.Add<BoxCollider>(target).size = new Vector3(TargetSize.x, TargetSize.y, 1.0f);

        GameObject lever = s.AtlasSprite(root, GameNamesLeverSpread.Objects.Lever, LeverCell, LeverAt, new Vector2(0.7f, 1.2f), true);
        s.Add<InputDispatcher>(lever);
        AudioSource own = s.Add<AudioSource>(lever);
        own.playOnAwake = false;
        s.Add<SoundEffectItem>(lever).pumpClip = HalvoContentAuthoring.MakeClip("LeverPump", "chirp", 330.0f, 0.4f);

        GameObject press = s.Child(root, GameNamesLeverSpread.Objects.Press, new Vector3(-0.4f, 0.4f, -0.3f));
        MiniKitchenScene.SpriteOn(s, press, new Vector2(1.6f, 1.6f), 8.0f, new[] { SceneBuild.Run(PressCell, PressFrames) });
        GameObject particles = s.Child(root, GameNamesLeverSpread.Objects.PumpParticles, new Vector3(-0.4f, 1.3f, -0.5f));
        s.ParticlesOn(particles, true);
        Celebration(s, root, GameNamesLeverSpread.Objects.LeverCelebration, new Vector3(0.0f, 3.6f, -0.6f));
        return holder;
    }

    // The lever pumps through frames 0 to 2 of the press sprite; the item needs its body, collider, sprite
    // and clip, and the target a solid collider below the release height.
    static void CheckLever(SceneBuild s, GameObject root, GameObject itemHolder)
    {
        Transform press = root.transform.Find(GameNamesLeverSpread.Objects.Press);
        CompositeSpriteControl sprite = press != null ? press.GetComponent<CompositeSpriteControl>() : null;
        if (sprite == null || sprite.definitions.Length == 0 || sprite.definitions[0].frameRecords.Length < 3)
            throw new ContentBuildException(s.Name + ": the press sprite needs an animation of at least 3 frames");
        Transform item = itemHolder.transform.Find(GameNamesLeverSpread.Objects.Item);
        if (item == null || item.GetComponent<Rigidbody>() == null || item.GetComponent<Collider>() == null ||
            item.GetComponent<SpriteControl>() == null || item.GetComponent<Animation>() == null ||
            item.GetComponent<InputDispatcher>() == null)
            throw new ContentBuildException(s.Name + ": the item lacks its body, collider, sprite, clip or dispatcher");
        Transform target = root.transform.Find(GameNamesLeverSpread.Objects.Target);
        BoxCollider solid = target != null ? target.GetComponent<BoxCollider>() : null;
        if (solid == null || target.position.y + solid.size.y * 0.5f >= FreeFallItem.ReleaseAbove)
            throw new ContentBuildException(s.Name + ": the target needs its collider below the release height");
    }
}
