using System.Collections.Generic;
using HalvoEngine;

// The step-by-step placement game: the controller on the root; the sound player; the helper and the
// celebration; the cloth held by its character, in front of the crumbs it knocks out of their area (the
// crumbs' holder tells the cloth's character once the last is gone); the plate and the cake; the hidden
// slots, one per item; the items held by two cooks, with the hidden copies they leave in their slots. The
// build refuses a scene whose sequence could not be played to its end.
[ContentScene(GameNames.GameTypes.MiniPlacement)]
public sealed class MiniPlacementScene : ContentBuilder
{
    public const int Crumbs = 5;
    const int CharacterCell = 40;
    const int ToolCell = 41;
    const int CrumbCell = 42;
    const int PlateCell = 43;
    const int CakeCell = 44;
    const int SlotCell = 47;
    const int ItemCell = 22;
    const int AreaCell = 46;
    // The sound player's identifiers: the characters' reactions, the helper's clips, the celebration's,
    // the cloth's, the cake's, the items' and the loader's for a silent scene.
    static readonly int[] Sounds = { 0, 1, 3, 15, 53, 59, 60, 61, 62, 86 };

    // The crumbs' plane, which the cloth's body reaches into and nothing else stands in.
    // Everything the player sees lies in front of the skeleton's title (z 0); the characters nearer still.
    public const float CrumbZ = -0.5f;
    const float CrumbDepth = 0.4f;
    const float ToolZ = -0.5f;
    const float CharacterZ = -1.4f;
    const float ToolDepth = 2.0f;
    const float SlotZ = 2.0f;
    static readonly Vector3 AreaAt = new Vector3(0.0f, 0.6f, -0.2f);
    static readonly Vector2 AreaSize = new Vector2(4.4f, 2.4f);
    // Half the width every screen of the game shows at least (a portrait 3:4 screen, 10 units high).
    const float ShownHalfWidth = 3.75f;

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.45f, 0.6f, 0.5f, 1.0f));
        Parts(s, root);
        Check(s, root);
    }

    // Everything under the root but the skeleton; the refusal fixtures break one part of it.
    public static void Parts(SceneBuild s, GameObject root)
    {
        s.Add<PlacementStepController>(root);
        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        ServingParts.SoundPlayer(s, sounds, Sounds);

        GameObject helper = s.AtlasSprite(root, GameNamesPlacement.Objects.Helper, CharacterCell, new Vector3(2.6f, 3.8f, 0.0f),
                                          new Vector2(1.2f, 1.2f), false);
        s.Clips(helper, s.EventClip(GameNamesFoundations.Clips.FirstClip, 1.0f), s.EventClip(GameNamesFoundations.Clips.SecondClip, 1.0f));
        s.Add<TwoClipAnimator>(helper);
        ParticleEmitter celebration = s.Emitter(root, GameNamesPlacement.Objects.Celebration, new Vector3(0.0f, 2.0f, -1.0f));
        s.Add<ParticleSoundEmitter>(celebration.gameObject);

        // The cloth: its first look the quad's cell, its next two the frames of its animation.
        GameObject toolCharacter = Character(s, root, GameNamesPlacement.Objects.ToolCharacter, new Vector3(-2.4f, -2.7f, CharacterZ));
        CompositeSpriteControl cloth = ServingParts.Sprite(s, toolCharacter, GameNamesPlacement.Objects.Tool, ToolCell,
                                                           new Vector3(0.5f, 0.4f, ToolZ - CharacterZ), new Vector2(0.9f, 0.9f), false,
                                                           Still("Rubbed", ToolCell + 1, ToolCell + 2));
        s.Add<BoxCollider>(cloth.gameObject).size = new Vector3(0.9f, 0.9f, ToolDepth);
        s.Add<InputDispatcher>(cloth.gameObject);
        Rigidbody clothBody = s.Add<Rigidbody>(cloth.gameObject);
        clothBody.isKinematic = true;
        clothBody.useGravity = false;
        s.Add<ClearingTool>(cloth.gameObject);

        s.AtlasSprite(root, GameNamesFalling.SceneScripts.DriftArea, AreaCell, AreaAt, AreaSize, false);
        GameObject crumbs = s.Child(root, GameNamesPlacement.Objects.ClearedHolder, new Vector3(0.0f, 0.0f, CrumbZ));
        s.Add<EmptyParentNotifier>(crumbs);
        for (int i = 0; i < Crumbs; ++i)
            Crumb(s, crumbs, new Vector3(-1.6f + 0.8f * i, i % 2 == 0 ? 0.3f : 1.0f, 0.0f));

        GameObject plate = ServingParts.Sprite(s, root, GameNamesPlacement.Objects.Target, PlateCell, new Vector3(0.0f, 2.6f, -0.1f),
                                               new Vector2(2.4f, 1.0f), true, Still("Filled", PlateCell, CakeCell)).gameObject;
        s.Add<PieceTarget>(plate);
        // Nearer the camera than the overlay's start button, whose collider lies over the cake's place.
        CompositeSpriteControl cake = ServingParts.Sprite(s, root, GameNamesPlacement.Objects.Piece, CakeCell, new Vector3(0.0f, -2.7f, -1.4f),
                                                          new Vector2(0.9f, 0.9f), true);
        s.Add<InputDispatcher>(cake.gameObject);
        s.Add<TargetPiece>(cake.gameObject).frame = 1;

        GameObject slots = s.Child(root, GameNamesPlacement.Objects.Slots, Vector3.zero);
        s.Add<SlotGroup>(slots);
        GameObject templates = s.Child(root, GameNamesPlacement.Templates, new Vector3(0.0f, 50.0f, 0.0f));
        var cooks = new[]
        {
            Character(s, root, GameNamesPlacement.CookPrefix + 1, new Vector3(-2.4f, 3.8f, CharacterZ)),
            Character(s, root, GameNamesPlacement.CookPrefix + 2, new Vector3(2.4f, -2.7f, CharacterZ)),
        };
        string[] names = GameNamesPlacement.Items;
        for (int i = 0; i < names.Length; ++i)
        {
            // The slots in a row between the crumbs and the cake; each item's own cell, its page-2 look the next.
            string name = names[i];
            CompositeSpriteControl slot = ServingParts.Sprite(s, slots, GameNamesPlacement.SlotPrefix + name, SlotCell,
                                                              new Vector3(-3.0f + 1.2f * i, -1.7f, SlotZ), new Vector2(1.0f, 1.0f), false,
                                                              Still("PageTwo", SlotCell + 1));
            slot.GetComponent<MeshRenderer>().enabled = false;
            s.Add<ItemSlot>(slot.gameObject);
            int cell = ItemCell + i % 4;
            GameObject cook = cooks[i < 3 ? 0 : 1];
            CompositeSpriteControl item = ServingParts.Sprite(s, cook, name, cell, new Vector3(-0.7f + 0.7f * (i % 3), 0.6f, -0.1f),
                                                              new Vector2(0.6f, 0.6f), true, Still("PageTwo", cell + 4));
            s.Add<InputDispatcher>(item.gameObject);
            SlotItem made = s.Add<SlotItem>(item.gameObject);
            made.copyPrefab = s.AtlasSprite(templates, GameNamesPlacement.CopyPrefix + name, cell, Vector3.zero, new Vector2(0.8f, 0.8f), false);
        }
    }

    static AnimationDefinition Still(string name, params int[] cells)
    {
        AnimationDefinition look = ServingParts.Animation(name, 0, cells);
        look.frameRate = 0.0f;
        return look;
    }

    static GameObject Character(SceneBuild s, GameObject root, string name, Vector3 at)
    {
        GameObject character = s.AtlasSprite(root, name, CharacterCell, at, new Vector2(1.2f, 1.2f), false);
        s.Clips(character, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        s.Add<CharacterAnimator>(character);
        return character;
    }

    // A crumb of 18 frames that floats in its plane until the cloth knocks it.
    static void Crumb(SceneBuild s, GameObject crumbs, Vector3 at)
    {
        var cells = new int[18];
        for (int i = 0; i < cells.Length; ++i)
            cells[i] = CrumbCell + i % 2;
        CompositeSpriteControl crumb = ServingParts.Sprite(s, crumbs, GameNamesPlacement.Objects.Cleared, CrumbCell, at,
                                                           new Vector2(0.4f, 0.4f), false, Still("Crumb", cells));
        s.Add<BoxCollider>(crumb.gameObject).size = new Vector3(0.4f, 0.4f, CrumbDepth);
        Rigidbody body = s.Add<Rigidbody>(crumb.gameObject);
        body.useGravity = false;
        body.constraints = RigidbodyConstraints.FreezePositionZ;
        s.Add<DriftingObject>(crumb.gameObject);
    }

    static T One<T>(SceneBuild s, GameObject root, string what) where T : Component
    {
        T[] found = root.GetComponentsInChildren<T>(true);
        s.Require(found.Length == 1, "the scene needs one " + what + ", it has " + found.Length);
        return found[0];
    }

    static bool HeldByCharacter(Transform held)
    {
        return held.parent != null && held.parent.GetComponent<CharacterAnimator>() != null;
    }

    // The steps need their parts, the crumbs must be knocked away by the cloth, the cake must reach the plate
    // and every item its own slot, on either page.
    public static void Check(SceneBuild s, GameObject root)
    {
        One<PlacementStepController>(s, root, "step controller");
        s.Require(root.GetComponentsInChildren<TwoClipAnimator>(true).Length == 1, "the scene needs one helper");
        ParticleSoundEmitter celebration = One<ParticleSoundEmitter>(s, root, "celebration");
        s.Require(celebration.GetComponent<ParticleEmitter>() != null, "the celebration has no emitter");
        SoundBehavior[] players = root.GetComponentsInChildren<SoundBehavior>(true);
        s.Require(players.Length == 1, "the scene needs one sound player");
        ServingParts.RequireClips(s, players[0], Sounds);

        ClearingTool tool = One<ClearingTool>(s, root, "clearing tool");
        Transform cloth = tool.transform;
        s.Require(HeldByCharacter(cloth) && cloth.parent.name == GameNamesPlacement.Objects.ToolCharacter,
                  "the cloth is not held by the character named \"" + GameNamesPlacement.Objects.ToolCharacter + "\"");
        BoxCollider clothBox = cloth.GetComponent<BoxCollider>();
        Rigidbody clothBody = cloth.GetComponent<Rigidbody>();
        s.Require(clothBox != null && cloth.GetComponent<InputDispatcher>() != null, "the cloth cannot be pressed");
        s.Require(clothBody != null && clothBody.isKinematic, "the cloth has no kinematic body to knock the crumbs with");
        s.Require(ServingParts.Animations(cloth.gameObject) > 0 && ServingParts.Frames(cloth.gameObject, 0) >= 2,
                  "the cloth has no two later looks");

        Transform area = root.transform.Find(GameNamesFalling.SceneScripts.DriftArea);
        s.Require(area != null && area.GetComponent<Renderer>() != null, "the crumbs have no area");
        Bounds drift = area.GetComponent<Renderer>().bounds;
        Transform holder = root.transform.Find(GameNamesPlacement.Objects.ClearedHolder);
        s.Require(holder != null && holder.GetComponent<EmptyParentNotifier>() != null, "the crumbs' holder tells no one");
        s.Require(holder.childCount > 0, "no crumb: the cloth would go at once");
        float clothNear = cloth.position.z - clothBox.size.z / 2.0f;
        float clothFar = cloth.position.z + clothBox.size.z / 2.0f;
        var crumbBoxes = new HashSet<Transform>();
        foreach (Transform crumb in holder)
        {
            string at = "\"" + crumb.name + "\" at " + crumb.localPosition;
            s.Require(crumb.name == GameNamesPlacement.Objects.Cleared, at + " under the holder is no crumb: the holder never empties");
            s.Require(crumb.GetComponent<DriftingObject>() != null, at + " does not drift");
            Rigidbody body = crumb.GetComponent<Rigidbody>();
            BoxCollider box = crumb.GetComponent<BoxCollider>();
            s.Require(body != null && !body.isKinematic && box != null, at + " cannot be knocked away");
            Vector3 p = crumb.position;
            s.Require(drift.min.x <= p.x && p.x <= drift.max.x && drift.min.y <= p.y && p.y <= drift.max.y,
                      at + " lies outside its area");
            s.Require(Mathf.Abs(p.x) < ShownHalfWidth && Mathf.Abs(p.y) < SceneBuild.CameraHalfHeight, at + " is off the screen");
            s.Require(p.z - box.size.z / 2.0f > clothNear && p.z + box.size.z / 2.0f < clothFar,
                      at + " lies out of the cloth's reach in depth");
            crumbBoxes.Add(crumb);
        }
        // Nothing but the cloth and the crumbs stands in the crumbs' plane: a crumb knocked into it would stop.
        float near = holder.position.z - CrumbDepth / 2.0f;
        float far = holder.position.z + CrumbDepth / 2.0f;
        foreach (BoxCollider box in root.GetComponentsInChildren<BoxCollider>(true))
        {
            Transform owner = box.transform;
            if (owner == cloth || crumbBoxes.Contains(owner))
                continue;
            float z = owner.position.z;
            s.Require(z + box.size.z / 2.0f < near || z - box.size.z / 2.0f > far,
                      "\"" + owner.name + "\" stands in the crumbs' plane");
        }

        PieceTarget target = One<PieceTarget>(s, root, "target");
        TargetPiece piece = One<TargetPiece>(s, root, "piece");
        s.Require(target.GetComponent<Collider>() != null, "the plate has no collider");
        s.Require(ServingParts.Animations(target.gameObject) > 0 && ServingParts.Frames(target.gameObject, 0) > piece.frame,
                  "the plate has no frame " + piece.frame + " for the cake");
        s.Require(piece.GetComponent<Collider>() != null && piece.GetComponent<InputDispatcher>() != null, "the cake cannot be pressed");

        SlotGroup group = One<SlotGroup>(s, root, "slot group");
        SlotItem[] items = root.GetComponentsInChildren<SlotItem>(true);
        // Page 2 leaves two out: at least one must remain to be offered.
        s.Require(items.Length >= 3, "the scene has " + items.Length + " items, page 2 needs three or more");
        ItemSlot[] slots = group.GetComponentsInChildren<ItemSlot>(true);
        foreach (SlotItem item in items)
        {
            string name = item.name;
            s.Require(HeldByCharacter(item.transform), name + " is held by no character: it would never be offered");
            s.Require(item.GetComponent<Collider>() != null && item.GetComponent<InputDispatcher>() != null, name + " cannot be pressed");
            s.Require(item.copyPrefab != null, name + " has no copy to leave in its slot");
            int own = 0;
            foreach (ItemSlot slot in slots)
            {
                if (slot.name != GameNamesPlacement.SlotPrefix + name)
                    continue;
                ++own;
                s.Require(slot.GetComponent<Renderer>() != null && slot.GetComponent<SpriteControl>() != null,
                          slot.name + " has no area to drop on");
                Vector3 p = slot.transform.position;
                s.Require(Mathf.Abs(p.x) < ShownHalfWidth && Mathf.Abs(p.y) < SceneBuild.CameraHalfHeight,
                          slot.name + " is off the screen");
            }
            s.Require(own == 1, name + " has " + own + " slots named for it, it needs one");
        }
    }
}
