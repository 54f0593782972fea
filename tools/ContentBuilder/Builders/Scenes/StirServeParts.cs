using System.Collections.Generic;
using HalvoEngine;

// The stir-and-serve scene. Stirring, under the skeleton's camera (with its listener): the pot with its
// contents' four stages and burst, the zone above it, the cook holding the circling tool with its tip.
// Serving, 20 units to the right under its own camera (off, its listener too): the drop zone with its snap
// point and area, the splash, three servers (asleep until their turn) holding the dropped item, the pouring
// item and the rubbing tool, the pour target, its stream and the pouring point, the scrub target (hidden,
// small, its capsule off) with its foam, sparkle and spots, and the sequencer (off) with its celebration.
// The director and the sound player. Fails on content a flow cannot finish.
public static class StirServeParts
{
    public const float ServeStageX = 20.0f;
    public const string MusicChild = "Music";
    // Stills (rate 0) are stepped by the scripts themselves.
    const float Still = 0.0f;
    const float ItemRate = 8.0f;
    const int PotCell = 44;
    const int ToolCell = 42;
    const int CookCell = 32;
    const int ZoneCell = 45;
    const int ItemCell = 41;
    const int TargetCell = 52;
    const int SpotCell = 56;
    const int DecalCell = 59;
    const int SplashCell = 49;
    const int PourCell = 36;
    // Contacts reveal 8 spots in the first cycle and 7 in each later one; the fifth cycle makes it clean.
    public const int CleanCycles = 5;
    public const int SpotsToClean = 8 + 7 * (CleanCycles - 1);
    static readonly int[] Sounds = { 0, 1, 15, 21, 42, 43, 44, 45, 86 };
    public static readonly Vector3 PotAt = new Vector3(0.0f, -2.0f, 0.0f);
    public static readonly Vector3 ZoneAt = new Vector3(0.0f, -0.9f, -0.2f);
    public static readonly Vector2 ZoneSize = new Vector2(2.4f, 1.4f);
    public static readonly Vector3 StirCookAt = new Vector3(2.2f, 2.8f, -1.0f);
    public static readonly Vector3 ToolInHand = new Vector3(-0.8f, -0.8f, -0.5f);
    public static readonly Vector3 ToolTip = new Vector3(0.0f, 0.7f, 0.0f);
    public static readonly Vector3 DropZoneAt = new Vector3(ServeStageX, -0.6f, 0.0f);
    public static readonly Vector3 TargetAt = new Vector3(ServeStageX, -2.6f, 0.0f);
    public static readonly Vector3 PouringPointAt = new Vector3(ServeStageX - 0.9f, 0.6f, -1.5f);
    public static readonly Vector3 ItemInHand = new Vector3(0.0f, -1.1f, -0.5f);
    public static readonly Vector3 ItemTip = new Vector3(-0.3f, -0.45f, 0.0f);

    // What a refusal fixture changes: everything a flow needs, one thing at a time.
    public sealed class Variant
    {
        public int spots = SpotsToClean;
        public AnimationEndAction dropChain = AnimationEndAction.PlayDefaultAnimation;
        public int pourRepeats = 0;
        public int rubbingMode = 0;
    }

    static CompositeSpriteControl Sprite(SceneBuild s, GameObject holder, Vector2 size, float rate, int[][] animations,
                                         params AnimationEndAction[] ends)
    {
        return MiniKitchenScene.SpriteOn(s, holder, size, rate, animations, ends);
    }

    static int[] Cells(int cell, int frames, int spread)
    {
        var cells = new int[frames];
        for (int i = 0; i < frames; ++i)
            cells[i] = cell + i % spread;
        return cells;
    }

    static GameObject Character(SceneBuild s, GameObject parent, string name, int cell, Vector3 at, bool awake)
    {
        GameObject character = s.AtlasSprite(parent, name, cell, at, new Vector2(1.4f, 1.4f), false);
        s.Clips(character, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        s.Add<CharacterAnimator>(character).enabled = awake;
        return character;
    }

    // A hand-held item: its sprite, a pressable box, its tip.
    static GameObject Item(SceneBuild s, GameObject character, string name, Vector2 size, float rate, int[][] animations,
                           params AnimationEndAction[] ends)
    {
        GameObject item = s.Child(character, name, ItemInHand);
        Sprite(s, item, size, rate, animations, ends);
        s.Pressable(item, size);
        s.Child(item, GameNamesStirServe.Children.Tip, ItemTip);
        return item;
    }

    public static void Build(SceneBuild s, Variant v)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.59f, 0.6f, 1.0f));
        // The title and label go behind the stirring.
        foreach (string behind in new[] { GameNames.Children.Title, GameNames.Children.Label })
        {
            Transform part = root.transform.Find(behind);
            part.localPosition = new Vector3(part.localPosition.x, part.localPosition.y, 1.0f);
        }
        FloorMenuParts.AnimationTimer(s);

        GameObject stirView = s.Holder.transform.Find(GameNames.Children.Camera).gameObject;
        s.Add<AudioListener>(stirView);
        Camera serveCamera = s.MainCamera(new Color(0.5f, 0.55f, 0.62f, 1.0f));
        GameObject serveView = serveCamera.gameObject;
        serveView.name = GameNamesStirServe.Objects.ServeCamera;
        serveView.transform.localPosition = new Vector3(ServeStageX, 0.0f, -10.0f);
        serveCamera.enabled = false;
        s.Add<AudioListener>(serveView).enabled = false;

        GameObject directorObject = s.Child(root, GameNamesStirServe.Objects.Director, Vector3.zero);
        StirAndServeDirector director = s.Add<StirAndServeDirector>(directorObject);
        director.stirCamera = stirView;
        director.serveCamera = serveView;

        BuildStirring(s, root);
        BuildServing(s, root, v);

        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, MusicChild, Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(sounds);
        var clips = new AudioClip[Sounds.Length];
        for (int i = 0; i < Sounds.Length; ++i)
            clips[i] = SceneBuild.Effect(Sounds[i]);
        player.clips = clips;
        Check(s, root);
    }

    static void BuildStirring(SceneBuild s, GameObject root)
    {
        GameObject pot = s.Child(root, GameNamesStirServe.Objects.Pot, PotAt);
        Sprite(s, pot, new Vector2(3.0f, 2.0f), Still, new[] { Cells(PotCell, 4, 2) });
        s.ParticlesOn(pot);
        s.Add<ParticleSoundEmitter>(pot);
        s.Add<StirredContents>(pot);

        GameObject zone = s.Child(root, GameNamesStirServe.Objects.Zone, ZoneAt);
        BoxCollider area = s.Add<BoxCollider>(zone);
        area.size = new Vector3(ZoneSize.x, ZoneSize.y, 0.2f);
        area.isTrigger = true;
        s.Add<StirZone>(zone);

        GameObject cook = Character(s, root, GameNamesStirServe.Objects.StirCharacter, CookCell, StirCookAt, true);
        GameObject tool = s.Child(cook, GameNamesStirServe.Objects.Tool, ToolInHand);
        Sprite(s, tool, new Vector2(0.5f, 1.6f), Still, new[] { Cells(ToolCell, 6, 2) });
        s.Pressable(tool, new Vector2(0.5f, 1.6f));
        s.Child(tool, GameNamesStirServe.Children.Tip, ToolTip);
        s.Add<CirclingStirTool>(tool);
    }

    static void BuildServing(SceneBuild s, GameObject root, Variant v)
    {
        GameObject dropZone = s.Child(root, GameNamesStirServe.Objects.DropZone, DropZoneAt);
        s.Child(dropZone, GameNamesStirServe.Children.SnapPoint, new Vector3(0.0f, 0.6f, -0.8f));
        GameObject area = s.Child(dropZone, GameNamesStirServe.Children.Area, new Vector3(0.0f, 0.0f, 0.5f));
        BoxCollider box = s.Add<BoxCollider>(area);
        box.size = new Vector3(2.4f, 1.4f, 0.2f);
        box.isTrigger = true;
        s.Add<DropZone>(dropZone);

        GameObject splash = s.Child(root, GameNamesStirServe.Objects.Splash, DropZoneAt + new Vector3(0.0f, 0.2f, -0.9f));
        Sprite(s, splash, new Vector2(1.6f, 0.8f), 12.0f, new[] { Cells(SplashCell, 4, 2), Cells(SplashCell, 2, 2), Cells(SplashCell, 6, 2) });
        s.Add<SplashEffect>(splash);

        GameObject first = Character(s, root, GameNamesStirServe.Objects.FirstCharacter, CookCell, new Vector3(ServeStageX - 2.4f, 3.2f, -1.0f), false);
        GameObject second = Character(s, root, GameNamesStirServe.Objects.SecondCharacter, CookCell + 1, new Vector3(ServeStageX, 3.6f, -1.0f), false);
        GameObject third = Character(s, root, GameNamesStirServe.Objects.ThirdCharacter, CookCell + 2, new Vector3(ServeStageX + 2.4f, 3.2f, -1.0f), false);

        // The dropped item's first animation ends into its default, the second, which outlasts the drop's fall.
        GameObject dropItem = Item(s, first, GameNamesStirServe.Objects.DropItem, new Vector2(0.9f, 1.1f), ItemRate,
                                   new[] { Cells(ItemCell, 4, 2), Cells(ItemCell, 8, 2) }, v.dropChain, AnimationEndAction.KeepLastFrame);
        dropItem.GetComponent<CompositeSpriteControl>().initialAnimation = 1;
        GameObject drop;
        if (!ContentAssets.Prefabs.TryGetValue(GameNamesStirServe.Resources.Drop, out drop))
            throw new ContentBuildException(s.Name + ": no prefab " + GameNamesStirServe.Resources.Drop);
        s.Add<DragDropItem>(dropItem).prefab = drop;

        GameObject pouring = Item(s, second, GameNamesStirServe.Objects.PouringItem, new Vector2(0.9f, 1.1f), ItemRate,
                                  new[] { Cells(ItemCell + 2, 8, 1) });
        s.Add<PouringItem>(pouring);
        s.Child(root, GameNamesStirServe.Objects.PouringPoint, PouringPointAt);
        GameObject pourTarget = s.Child(root, GameNamesStirServe.Objects.PourTarget, TargetAt + new Vector3(0.0f, 1.6f, -0.6f));
        CompositeSpriteControl pour = Sprite(s, pourTarget, new Vector2(1.2f, 1.2f), ItemRate, new[] { Cells(PourCell, 12, 2) });
        pour.definitions[0].repeatCount = v.pourRepeats;
        pour.hideAtStart = true;
        GameObject stream = s.Child(root, GameNamesStirServe.Objects.PourStream, TargetAt + new Vector3(-0.5f, 2.4f, -0.7f));
        CompositeSpriteControl streamSprite = Sprite(s, stream, new Vector2(0.3f, 1.4f), 12.0f, new[] { Cells(PourCell + 2, 4, 2) });
        streamSprite.definitions[0].repeatCount = -1;
        streamSprite.hideAtStart = true;

        // The scrub target: hidden and small until the pour; its capsule off until then.
        GameObject target = s.Child(root, GameNamesStirServe.Objects.ScrubTarget, TargetAt);
        CompositeSpriteControl look = Sprite(s, target, new Vector2(2.6f, 1.6f), Still,
                                             new[] { Cells(TargetCell, 6, 2), Cells(TargetCell + 2, 2, 2) });
        look.hideAtStart = true;
        target.transform.localScale = new Vector3(0.1f, 0.1f, 0.1f);
        CapsuleCollider capsule = s.Add<CapsuleCollider>(target);
        capsule.radius = 0.8f;
        capsule.height = 2.6f;
        capsule.enabled = false;
        s.Add<ScrubTarget>(target);
        for (int i = 0; i < v.spots; ++i)
        {
            int column = i % 9;
            int row = i / 9;
            // Beside the target, not under it: a sprite made under the small, growing target would keep
            // its size against that scale and show ten times too large once the target has grown.
            GameObject spot = s.Child(root, GameNamesStirServe.Objects.SpotPrefix + (i + 1),
                                      TargetAt + new Vector3(-1.0f + 0.25f * column, -0.45f + 0.3f * row, -0.1f));
            Sprite(s, spot, new Vector2(0.3f, 0.3f), Still, new[] { new[] { SpotCell } });
            BoxCollider spotBox = s.Add<BoxCollider>(spot);
            spotBox.size = new Vector3(0.3f, 0.3f, 0.1f);
            spotBox.enabled = false;
            s.Add<ScrubSpot>(spot);
            GameObject decal = s.Child(spot, GameNamesStirServe.Objects.DecalPrefix + (i + 1), new Vector3(0.0f, 0.0f, -0.05f));
            Sprite(s, decal, new Vector2(0.15f, 0.15f), Still, new[] { new[] { DecalCell }, new[] { DecalCell + 3 } });
            s.Add<SpotDecal>(decal);
        }
        GameObject foam = s.Child(root, GameNamesStirServe.Objects.Foam, TargetAt + new Vector3(0.0f, 0.4f, -0.8f));
        s.ParticlesOn(foam);
        s.Add<ParticleSwitch>(foam);
        GameObject sparkle = s.Child(root, GameNamesStirServe.Objects.Sparkle, TargetAt + new Vector3(0.0f, 0.6f, -0.9f));
        s.ParticlesOn(sparkle);
        s.Add<SparkleBurst>(sparkle);

        // The rubbing tool: a trigger deep enough in z to reach through the capsule and still take the
        // presses in front of it; its body free but frozen and weightless (the physics kit never pairs a
        // kinematic body with a static collider), so only the pointer moves it.
        GameObject rubbing = Item(s, third, GameNamesStirServe.Objects.RubbingTool, new Vector2(0.9f, 0.7f), Still,
                                  new[] { new[] { ItemCell + 3 } });
        BoxCollider rubBox = rubbing.GetComponent<BoxCollider>();
        rubBox.size = new Vector3(0.9f, 0.7f, 4.0f);
        rubBox.isTrigger = true;
        Rigidbody body = s.Add<Rigidbody>(rubbing);
        body.useGravity = false;
        body.constraints = (RigidbodyConstraints)126;
        s.Add<RubbingTool>(rubbing).mode = v.rubbingMode;

        GameObject serving = s.Child(root, GameNamesStirServe.Objects.Sequencer, new Vector3(ServeStageX, 1.0f, -1.0f));
        s.ParticlesOn(serving);
        s.Add<ParticleSoundEmitter>(serving);
        ServingSequencer sequencer = s.Add<ServingSequencer>(serving);
        sequencer.enabled = false;
        sequencer.firstCharacter = first;
        sequencer.secondCharacter = second;
        sequencer.thirdCharacter = third;
    }

    static T One<T>(SceneBuild s, GameObject root) where T : Component
    {
        T[] found = root.GetComponentsInChildren<T>(true);
        if (found.Length != 1)
            throw new ContentBuildException(s.Name + ": the scene needs one " + typeof(T).Name + ", it has " + found.Length);
        return found[0];
    }

    static void HeldBy(SceneBuild s, Component item, GameObject character)
    {
        if (character == null || character.GetComponent<CharacterAnimator>() == null || item.transform.parent != character.transform)
            throw new ContentBuildException(s.Name + ": " + item.name + " is not held by its character, nobody would hand it over");
    }

    static void Named(SceneBuild s, GameObject root, string name)
    {
        int count = 0;
        foreach (Transform each in root.GetComponentsInChildren<Transform>(true))
            if (each.name == name)
                ++count;
        if (count != 1)
            throw new ContentBuildException(s.Name + ": the scripts look up \"" + name + "\", the scene has " + count);
    }

    static void Child(SceneBuild s, Component owner, string name)
    {
        if (owner.transform.FindChild(name) == null)
            throw new ContentBuildException(s.Name + ": " + owner.name + " lacks its child \"" + name + "\"");
    }

    static FrameAnimationLength Length(CompositeSpriteControl sprite, int index)
    {
        AnimationDefinition[] all = sprite != null ? sprite.definitions : null;
        if (all == null || index >= all.Length)
            return new FrameAnimationLength();
        return new FrameAnimationLength { frames = all[index].frameRecords.Length, ends = all[index].repeatCount >= 0,
                                          seconds = all[index].frameRate > 0.0f ? all[index].frameRecords.Length / all[index].frameRate : 0.0f,
                                          endAction = all[index].endAction };
    }

    struct FrameAnimationLength
    {
        public int frames;
        public bool ends;
        public float seconds;
        public AnimationEndAction endAction;
    }

    // The flows can finish: one of each script, the names the scripts look up, the items in their
    // characters' hands with their tips and colliders, the sprite chains the flows wait for (the dropped
    // item's animation 0 leading to its 1, which outlasts the drop's fall; the pour target's end), the frames
    // the steppers show, a rubbing mode that ends, the capsule and the tool's contact, the spots the cycles
    // reveal until clean, the sequencer asleep with its characters.
    static void Check(SceneBuild s, GameObject root)
    {
        One<StirAndServeDirector>(s, root);
        CirclingStirTool tool = One<CirclingStirTool>(s, root);
        One<StirZone>(s, root);
        StirredContents contents = One<StirredContents>(s, root);
        ServingSequencer sequencer = One<ServingSequencer>(s, root);
        One<DropZone>(s, root);
        DragDropItem dropItem = One<DragDropItem>(s, root);
        PouringItem pouring = One<PouringItem>(s, root);
        ScrubTarget target = One<ScrubTarget>(s, root);
        RubbingTool rubbing = One<RubbingTool>(s, root);
        One<SplashEffect>(s, root);
        One<ParticleSwitch>(s, root);
        One<SparkleBurst>(s, root);
        foreach (string name in new[] { GameNamesStirServe.Objects.Pot, GameNamesStirServe.Objects.Tool, GameNamesStirServe.Objects.PourTarget,
                                        GameNamesStirServe.Objects.PourStream, GameNamesStirServe.Objects.PouringPoint })
            Named(s, root, name);
        if (contents.name != GameNamesStirServe.Objects.Pot || tool.name != GameNamesStirServe.Objects.Tool)
            throw new ContentBuildException(s.Name + ": the contents must be on the pot and the tool be named as the scripts look it up");
        if (sequencer.enabled)
            throw new ContentBuildException(s.Name + ": the serving sequencer must sleep until the stirring is done");
        DropZone zone = root.GetComponentsInChildren<DropZone>(true)[0];
        Child(s, zone, GameNamesStirServe.Children.SnapPoint);
        Child(s, zone, GameNamesStirServe.Children.Area);
        if (zone.transform.FindChild(GameNamesStirServe.Children.Area).GetComponent<Collider>() == null)
            throw new ContentBuildException(s.Name + ": the drop zone's area has no collider");

        HeldBy(s, tool, tool.transform.parent != null ? tool.transform.parent.gameObject : null);
        HeldBy(s, dropItem, sequencer.firstCharacter);
        HeldBy(s, pouring, sequencer.secondCharacter);
        HeldBy(s, rubbing, sequencer.thirdCharacter);
        foreach (Component item in new Component[] { tool, dropItem, pouring, rubbing })
        {
            if (item.GetComponent<Collider>() == null || item.GetComponent<InputDispatcher>() == null)
                throw new ContentBuildException(s.Name + ": " + item.name + " cannot be pressed");
            if (!(item is RubbingTool))
                Child(s, item, GameNamesStirServe.Children.Tip);
        }
        if (dropItem.prefab == null)
            throw new ContentBuildException(s.Name + ": the dropped item has nothing to drop");

        FrameAnimationLength toolFrames = Length(tool.GetComponent<CompositeSpriteControl>(), 0);
        if (toolFrames.frames < 1 + StirredContents.LastStage + 1)
            throw new ContentBuildException(s.Name + ": the tool's sprite has " + toolFrames.frames + " frames, it shows frames 1 to 4");
        if (Length(contents.GetComponent<CompositeSpriteControl>(), 0).frames < StirredContents.LastStage + 1)
            throw new ContentBuildException(s.Name + ": the contents' sprite lacks a frame for each of the stages 0 to 3");

        CompositeSpriteControl dropSprite = dropItem.GetComponent<CompositeSpriteControl>();
        FrameAnimationLength pouringLook = Length(dropSprite, 0);
        FrameAnimationLength pouredLook = Length(dropSprite, 1);
        if (pouringLook.frames == 0 || !pouringLook.ends || pouringLook.endAction != AnimationEndAction.PlayDefaultAnimation ||
            dropSprite.initialAnimation != 1 || pouredLook.frames == 0 || !pouredLook.ends ||
            pouredLook.endAction != AnimationEndAction.KeepLastFrame || pouredLook.seconds <= DragDropItem.CopySeconds)
            throw new ContentBuildException(s.Name + ": the dropped item's animation 0 does not lead to an animation 1 that ends after" +
                                            " the drop's fall; the serving would wait for ever");

        FrameAnimationLength pourLook = Length(GameObjectNamed(root, GameNamesStirServe.Objects.PourTarget).GetComponent<CompositeSpriteControl>(), 0);
        if (pourLook.frames == 0 || !pourLook.ends || !(pourLook.seconds > 0.0f))
            throw new ContentBuildException(s.Name + ": the pour target's animation never ends; the pouring item would stay for ever");
        if (GameObjectNamed(root, GameNamesStirServe.Objects.PourStream).GetComponent<CompositeSpriteControl>() == null)
            throw new ContentBuildException(s.Name + ": the pour's stream has no sprite");

        CompositeSpriteControl targetLook = target.GetComponent<CompositeSpriteControl>();
        if (Length(targetLook, 0).frames < ScrubTarget.LastFrame + 1 || Length(targetLook, 1).frames == 0)
            throw new ContentBuildException(s.Name + ": the scrub target lacks its six dirty frames or its clean look");
        if (!(target.GetComponent<Collider>() is CapsuleCollider))
            throw new ContentBuildException(s.Name + ": the scrub target has no capsule to rub");
        ScrubSpot[] spots = root.GetComponentsInChildren<ScrubSpot>(true);
        if (spots.Length < SpotsToClean)
            throw new ContentBuildException(s.Name + ": the scrub cycles reveal " + SpotsToClean + " spots until clean, the scene has " +
                                            spots.Length);
        foreach (ScrubSpot spot in spots)
            if (spot.GetComponent<Collider>() == null || spot.GetComponent<CompositeSpriteControl>() == null)
                throw new ContentBuildException(s.Name + ": the spot " + spot.name + " lacks its sprite or its collider");
        if (rubbing.mode != 0 && rubbing.mode != 1)
            throw new ContentBuildException(s.Name + ": the rubbing tool's mode " + rubbing.mode + " never ends");
        Rigidbody body = rubbing.GetComponent<Rigidbody>();
        if (body == null || body.isKinematic)
            throw new ContentBuildException(s.Name + ": the rubbing tool needs a free body to meet the capsule");
    }

    static GameObject GameObjectNamed(GameObject root, string name)
    {
        foreach (Transform each in root.GetComponentsInChildren<Transform>(true))
            if (each.name == name)
                return each.gameObject;
        return null;
    }
}
