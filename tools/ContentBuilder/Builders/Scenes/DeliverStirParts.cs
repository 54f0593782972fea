using System.Collections.Generic;
using HalvoEngine;

// The deliver-and-stir scene's parts and its check, apart from its builder so that the content tool's
// refusal fixtures can build the scene with one part spoiled.
public static class DeliverStirParts
{
    public const float StirX = 20.0f;
    public const int FloatingPieces = 3;
    public const int DriftingPieces = 2;
    public const int Decorations = 3;
    // Turns between growths: the first tool grows the contents about 30 times, the second 33 times.
    public const int FirstThreshold = 2;
    public const int SecondThreshold = 2;
    const int MoverCell = 36;
    const int ReactorCell = 37;
    const int DeliveryCell = 38;
    const int PotCell = 44;
    const int ContentsCell = 49;
    const int AreaCell = 45;
    const int FloatingCell = 56;
    const int DriftingCell = 58;
    const int StirrerCell = 32;
    const int ToolCell = 42;
    const int DecorationCell = 59;
    static readonly int[] Sounds = { 0, 1, 15, 54, 55, 56, 86 };
    public static readonly Vector3 MoverHome = new Vector3(-5.5f, -2.0f, -1.0f);
    public static readonly Vector3 ReactorHome = new Vector3(5.5f, 1.0f, -1.0f);
    public static readonly Vector3 MoverStop = new Vector3(-1.2f, -2.0f, -1.0f);
    public static readonly Vector3 ReactorStop = new Vector3(1.4f, 1.0f, -1.0f);
    public static readonly Vector3 PotAt = new Vector3(StirX, -1.2f, -0.5f);
    public static readonly Vector2 PotSize = new Vector2(3.0f, 2.2f);
    public static readonly Vector2 AreaSize = new Vector2(3.6f, 3.6f);
    public static readonly Vector3 PopTargetAt = new Vector3(StirX, 1.6f, -1.4f);

    // The two phases' cameras and objects, the director and the sound player. Answers the scene's root.
    public static GameObject Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.74f, 0.6f, 1.0f));
        // The sound player first: its clips made after the rest of this scene, a collection inside the clip
        // call ended the content tool (a runtime thread-state abort).
        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, MiniKitchenScene.MusicChild, Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(sounds);
        var clips = new AudioClip[Sounds.Length];
        for (int i = 0; i < Sounds.Length; ++i)
            clips[i] = SceneBuild.Effect(Sounds[i]);
        player.clips = clips;
        foreach (string behind in new[] { GameNames.Children.Title, GameNames.Children.Label })
        {
            Transform part = root.transform.Find(behind);
            part.localPosition = new Vector3(part.localPosition.x, part.localPosition.y, 1.0f);
        }
        FloorMenuParts.AnimationTimer(s);

        // The delivery's camera is the skeleton's; the stirring's waits off, 20 units to the right.
        GameObject deliveryView = s.Holder.transform.Find(GameNames.Children.Camera).gameObject;
        deliveryView.name = GameNamesDeliverStir.Objects.DeliveryCamera;
        s.Add<AudioListener>(deliveryView);
        Camera stirCamera = s.MainCamera(new Color(0.5f, 0.62f, 0.72f, 1.0f));
        GameObject stirView = stirCamera.gameObject;
        stirView.name = GameNamesDeliverStir.Objects.StirCamera;
        stirView.transform.localPosition = new Vector3(StirX, 0.0f, -10.0f);
        stirCamera.enabled = false;
        s.Add<AudioListener>(stirView).enabled = false;

        GameObject directorHolder = s.Child(root, GameNamesDeliverStir.Objects.Director, Vector3.zero);
        DeliverAndStirDirector director = s.Add<DeliverAndStirDirector>(directorHolder);
        director.deliveryCamera = deliveryView;
        director.stirCamera = stirView;
        GameObject celebration = s.Child(root, GameNamesDeliverStir.Objects.Celebration, new Vector3(StirX, 0.5f, -2.0f));
        s.ParticlesOn(celebration);
        director.celebration = s.Add<ParticleSoundEmitter>(celebration);

        BuildDelivery(s, root);
        BuildStirring(s, root);

        return root;
    }

    static void BuildDelivery(SceneBuild s, GameObject root)
    {
        GameObject arrival = s.Child(root, GameNamesDeliverStir.Objects.Arrival, Vector3.zero);
        GameObject mover = s.AtlasSprite(arrival, GameNamesDeliverStir.Objects.Mover, MoverCell, MoverHome, new Vector2(1.6f, 1.2f), false);
        s.Add<ArrivalMover>(mover);
        GameObject reactor = s.AtlasSprite(arrival, GameNamesDeliverStir.Objects.Reactor, ReactorCell, ReactorHome, new Vector2(1.6f, 1.8f), true);
        s.Clips(reactor, s.EventClip(GameNamesDeliverStir.Clips.Reaction, 1.0f));
        s.Add<ArrivalReactor>(reactor);
        s.Child(root, GameNamesDeliverStir.Objects.ReactorStop, ReactorStop);
        s.Child(root, GameNamesDeliverStir.Objects.MoverStop, MoverStop);

        GameObject holder = s.Child(root, GameNamesDeliverStir.Objects.Delivery, new Vector3(0.0f, 3.0f, -0.8f));
        MiniKitchenScene.SpriteOn(s, holder, new Vector2(1.4f, 1.0f), 8.0f, new[] { SceneBuild.Run(DeliveryCell, 2) });
        s.ParticlesOn(holder);
        s.Add<ParticleSoundEmitter>(holder);
        GameObject prefab;
        if (!ContentAssets.Prefabs.TryGetValue(GameNamesDeliverStir.Resources.Delivered, out prefab))
            throw new ContentBuildException(s.Name + ": no prefab " + GameNamesDeliverStir.Resources.Delivered);
        s.Add<DeliverySequencer>(holder).prefab = prefab;
    }

    static GameObject Stirrer(SceneBuild s, GameObject root, string name, int cell, Vector3 at)
    {
        GameObject stirrer = s.AtlasSprite(root, name, cell, at, new Vector2(1.4f, 1.4f), false);
        s.Clips(stirrer, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        s.Add<CharacterAnimator>(stirrer);
        return stirrer;
    }

    static SpinningStirTool Tool(SceneBuild s, GameObject stirrer, string name, int mode, int threshold)
    {
        GameObject tool = s.AtlasSprite(stirrer, name, ToolCell, new Vector3(-0.6f, -0.7f, -0.5f), new Vector2(0.5f, 1.4f), true);
        s.Add<InputDispatcher>(tool);
        SpinningStirTool spinning = s.Add<SpinningStirTool>(tool);
        spinning.mode = mode;
        spinning.turnThreshold = threshold;
        return spinning;
    }

    static void BuildStirring(SceneBuild s, GameObject root)
    {
        GameObject area = s.AtlasSprite(root, GameNamesDeliverStir.Objects.PieceArea, AreaCell, PotAt + new Vector3(0.0f, 0.0f, 0.3f), AreaSize, false);
        area.GetComponent<Renderer>().enabled = false;
        s.AtlasSprite(root, GameNamesDeliverStir.Objects.Pot, PotCell, PotAt, PotSize, true);
        GameObject contents = s.Child(root, GameNamesDeliverStir.Objects.GrowObject, PotAt + new Vector3(0.0f, 0.2f, -0.1f));
        MiniKitchenScene.SpriteOn(s, contents, new Vector2(1.2f, 0.5f), 8.0f, new[] { new[] { ContentsCell } });
        for (int i = 0; i < FloatingPieces; ++i)
        {
            GameObject parent = s.Child(root, "FloatHolder" + i, PotAt + new Vector3(0.0f, 0.0f, -0.2f));
            GameObject piece = s.Child(parent, GameNamesDeliverStir.Objects.FloatingPrefix + i, Vector3.zero);
            MiniKitchenScene.SpriteOn(s, piece, new Vector2(0.35f, 0.35f), 8.0f, new[] { new[] { FloatingCell + i % 2 } });
            s.Add<FloatingPiece>(piece);
        }
        for (int i = 0; i < DriftingPieces; ++i)
        {
            GameObject parent = s.Child(root, GameNamesDeliverStir.Objects.DriftHolderPrefix + i, PotAt + new Vector3(0.0f, 0.0f, -0.25f));
            GameObject piece = s.Child(parent, GameNamesDeliverStir.Objects.DriftingPrefix + i, Vector3.zero);
            MiniKitchenScene.SpriteOn(s, piece, new Vector2(0.3f, 0.3f), 8.0f, new[] { SceneBuild.Run(DriftingCell, 4) });
            s.Add<DriftingPiece>(piece);
        }

        GameObject first = Stirrer(s, root, GameNamesDeliverStir.Objects.FirstCharacter, StirrerCell, new Vector3(StirX - 2.2f, 2.8f, -1.0f));
        GameObject second = Stirrer(s, root, GameNamesDeliverStir.Objects.SecondCharacter, StirrerCell + 1, new Vector3(StirX + 2.2f, 2.8f, -1.0f));
        GameObject toolsHolder = s.Child(root, GameNamesDeliverStir.Objects.Tools, Vector3.zero);
        ToolSequencer tools = s.Add<ToolSequencer>(toolsHolder);
        tools.enabled = false;
        tools.firstTool = Tool(s, first, GameNamesDeliverStir.Objects.FirstTool, 1, FirstThreshold);
        tools.secondTool = Tool(s, second, GameNamesDeliverStir.Objects.SecondTool, 0, SecondThreshold);
        tools.secondTool.enabled = false;

        s.Child(root, GameNamesDeliverStir.Objects.PopTarget, PopTargetAt);
        for (int i = 0; i < Decorations; ++i)
        {
            GameObject decoration = s.Child(root, GameNamesDeliverStir.Objects.DecorationPrefix + i,
                                            new Vector3(StirX - 2.6f + 2.6f * i, -4.0f, -1.2f));
            MiniKitchenScene.SpriteOn(s, decoration, new Vector2(0.8f, 0.8f), 8.0f,
                                      new[] { SceneBuild.Run(DecorationCell, 2), SceneBuild.Run(DecorationCell + 1, 4) });
            s.Pressable(decoration, new Vector2(0.8f, 0.8f));
            s.Add<PopOutDecoration>(decoration);
        }
    }

    static T One<T>(SceneBuild s, GameObject root, string what) where T : Component
    {
        T[] found = root.GetComponentsInChildren<T>(true);
        if (found.Length != 1)
            throw new ContentBuildException(s.Name + ": the scene needs one " + what + ", it holds " + found.Length);
        return found[0];
    }

    static GameObject Named(SceneBuild s, GameObject root, string name, string why)
    {
        foreach (Transform each in root.GetComponentsInChildren<Transform>(true))
            if (each.name == name)
                return each.gameObject;
        throw new ContentBuildException(s.Name + ": no object \"" + name + "\", " + why);
    }

    // Each phase can finish: two cameras, the delivery's pair with its stop points and prefab, two tools
    // each in a character's hand that the pot can take, the contents, the area and pieces of both kinds.
    public static void Check(SceneBuild s, GameObject root)
    {
        DeliverAndStirDirector director = One<DeliverAndStirDirector>(s, root, "director");
        foreach (GameObject view in new[] { director.deliveryCamera, director.stirCamera })
            s.Require(view != null && view.GetComponent<Camera>() != null && view.GetComponent<AudioListener>() != null,
                      "the director needs two cameras, each with its listener");
        s.Require(director.deliveryCamera != director.stirCamera, "the director's two cameras are one");
        s.Require(director.deliveryCamera.GetComponent<Camera>().enabled && !director.stirCamera.GetComponent<Camera>().enabled &&
                  !director.stirCamera.GetComponent<AudioListener>().enabled,
                  "the delivery's camera starts on, the stirring's off");
        s.Require(director.celebration != null && director.celebration.GetComponent<ParticleEmitter>() != null,
                  "the director's celebration needs its emitter");

        DeliverySequencer delivery = One<DeliverySequencer>(s, root, "delivery");
        s.Require(delivery.prefab != null, "the delivery has nothing to deliver");
        s.Require(delivery.GetComponent<ParticleSoundEmitter>() != null && delivery.GetComponent<ParticleEmitter>() != null &&
                  delivery.GetComponent<SpriteRoot>() != null, "the delivery needs its sprite, emitter and celebration");
        ArrivalReactor reactor = One<ArrivalReactor>(s, root, "reacting character");
        One<ArrivalMover>(s, root, "mover");
        Transform beside = reactor.transform.parent;
        s.Require(beside != null && beside.GetComponentsInChildren<ArrivalMover>(true).Length > 0,
                  "the reacting character " + reactor.name + " has no mover beside it, it would never react");
        Animation clips = reactor.GetComponent<Animation>();
        s.Require(reactor.GetComponent<Collider>() != null && clips != null && clips.clip != null,
                  "the reacting character needs its collider and its clip");
        Named(s, root, GameNamesDeliverStir.Objects.ReactorStop, "the reacting character's stop point");
        Named(s, root, GameNamesDeliverStir.Objects.MoverStop, "the mover's stop point");

        ToolSequencer tools = One<ToolSequencer>(s, root, "tool sequencer");
        s.Require(!tools.enabled, "the tool sequencer must wait for the stirring phase");
        s.Require(tools.firstTool != null && tools.secondTool != null && tools.firstTool != tools.secondTool,
                  "the tool sequencer needs two tools");
        s.Require(tools.firstTool.enabled && !tools.secondTool.enabled, "the second tool waits for its turn, the first does not");
        foreach (SpinningStirTool tool in new[] { tools.firstTool, tools.secondTool })
        {
            Transform hand = tool.transform.parent;
            s.Require(hand != null && hand.GetComponent<CharacterAnimator>() != null,
                      "the tool " + tool.name + " is not held by a character, it could never be presented");
            s.Require(tool.GetComponent<Collider>() != null && tool.GetComponent<InputDispatcher>() != null,
                      "the tool " + tool.name + " cannot be pressed");
            s.Require(tool.turnThreshold >= 0, "the tool " + tool.name + " has a negative turn threshold");
        }
        GameObject pot = Named(s, root, GameNamesDeliverStir.Objects.Pot, "which takes the tools");
        s.Require(pot.GetComponent<Collider>() != null, "the pot has no collider to take the tools");
        GameObject contents = Named(s, root, GameNamesDeliverStir.Objects.GrowObject, "which grows");
        s.Require(contents.GetComponent<SpriteRoot>() != null, "the pot's contents have no sprite to grow");
        GameObject area = Named(s, root, GameNamesDeliverStir.Objects.PieceArea, "which confines the pieces");
        s.Require(area.GetComponent<Renderer>() != null, "the piece area has no renderer for its bounds");

        FloatingPiece[] floating = root.GetComponentsInChildren<FloatingPiece>(true);
        DriftingPiece[] drifting = root.GetComponentsInChildren<DriftingPiece>(true);
        s.Require(floating.Length > 0 && drifting.Length > 0, "the pot needs at least one floating and one drifting piece, it holds " +
                  floating.Length + " and " + drifting.Length);
        foreach (DriftingPiece piece in drifting)
            s.Require(piece.transform.parent != null && piece.GetComponent<SpriteControl>() != null,
                      "the drifting piece " + piece.name + " needs a parent to turn and a sprite to animate");

        PopOutDecoration[] decorations = root.GetComponentsInChildren<PopOutDecoration>(true);
        if (decorations.Length > 0)
            Named(s, root, GameNamesDeliverStir.Objects.PopTarget, "where the decorations pop out to");
        foreach (PopOutDecoration decoration in decorations)
        {
            CompositeSpriteControl sprite = decoration.GetComponent<CompositeSpriteControl>();
            int looks = decoration.name == GameNamesDeliverStir.Objects.SpecialDecoration ? 2 : 1;
            s.Require(sprite != null && sprite.definitions != null && sprite.definitions.Length >= looks &&
                      decoration.GetComponent<Collider>() != null && decoration.GetComponent<InputDispatcher>() != null,
                      "the decoration " + decoration.name + " needs a collider, a dispatcher and " + looks + " animations");
        }
        One<SoundBehavior>(s, root, "sound player");
    }
}
