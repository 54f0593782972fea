using System.Collections.Generic;
using HalvoEngine;

// The chocolate game in three stations along x, the camera riding on the stage object from one to the next:
// at the first two characters hold out the empty skewers, eight pieces wait in a row and a first-stage hand
// takes the full skewers; at the second the melting pot with its chunks, the spoon over the mixture and the
// chunks to drop in; at the third two holders, the dipping pot with its chocolate surface, its hand and the
// splashes. The builder refuses content the three stages could not finish.
[ContentScene(GameNames.GameTypes.MiniChocolate)]
public sealed class MiniChocolateScene : ContentBuilder
{
    public const int Skewers = 2;
    public const int PiecesPerSkewer = 4;
    public const int Pieces = Skewers * PiecesPerSkewer;
    public const int DropChunks = 3;
    public const int PotChunks = 3;
    public const int Splashes = 2;
    public const float MeltingX = 20.0f;
    public const float ServingX = 40.0f;
    // The skewer: 4 high, its coatable part the lower 2 from the bottom marker up.
    public const float SkewerHeight = 4.0f;
    public const float CoatHeight = 2.0f;
    public const float SurfaceY = -2.0f;
    // Depths: everything pressed or stacked lies in front of the skeleton's dispatcher box.
    const float SkewerZ = -0.5f;
    const float HomeZ = -1.2f;

    const int SkewerCell = 46;
    const int PieceCell = 22;
    const int CoatedCell = 41;
    const int CharacterCell = 32;
    const int HandCell = 44;
    const int PotCell = 45;
    const int ChocolateCell = 47;
    const int SwirlCell = 48;
    const int ChunkCell = 56;
    const int SplashCell = 49;

    static readonly int[] SoundIds = { 0, 1, 3, 15 };

    SceneBuild m_S;

    public override void Build(SceneBuild s)
    {
        m_S = s;
        GameObject root = s.Skeleton(new Color(0.55f, 0.4f, 0.3f, 1.0f));
        // The stage carries the camera: the mover takes the view from station to station.
        GameObject stage = s.Root(GameNamesChocolate.Children.Stage);
        Camera camera = null;
        foreach (Camera each in s.Holder.GetComponentsInChildren<Camera>(true))
            camera = each;
        s.Require(camera != null, "no main camera to ride on the stage");
        camera.transform.parent = stage.transform;
        GameObject meltingStation = s.Child(root, GameNamesChocolate.Children.MeltingStation, new Vector3(MeltingX, 0.0f, 0.0f));
        GameObject servingStation = s.Child(root, GameNamesChocolate.Children.ServingStation, new Vector3(ServingX, 0.0f, 0.0f));

        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        SoundBehavior player = ServingParts.SoundPlayer(s, sounds, SoundIds);

        s.Child(root, GameNamesChocolate.Points.DipDepth, new Vector3(ServingX, 0.0f, -0.4f));
        s.Child(root, GameNamesChocolate.Points.LiftDepth, new Vector3(ServingX, 0.0f, SkewerZ));
        s.Child(root, GameNamesChocolate.Points.StackDepth, new Vector3(0.0f, 0.0f, SkewerZ));
        s.Child(root, GameNamesChocolate.Points.DragDepth, new Vector3(0.0f, 0.0f, HomeZ));

        // First station: the characters with their skewers, the pieces, the hand, a side character, the zone.
        var characters = new List<GameObject>();
        for (int i = 1; i <= Skewers; ++i)
        {
            GameObject character = Character(root, GameNamesChocolate.Children.CharacterPrefix + i, CharacterCell + i - 1,
                                             new Vector3(-2.2f + 4.4f * (i - 1), 3.0f, 0.0f));
            characters.Add(character);
            Skewer(character, GameNamesChocolate.Children.SkewerPrefix + i, new Vector3(0.0f, -1.8f, SkewerZ));
        }
        for (int i = 1; i <= Pieces; ++i)
            Piece(root, GameNamesChocolate.Children.PiecePrefix + i, i, new Vector3(-3.15f + 0.9f * (i - 1), -3.0f, HomeZ));
        Hand(root, GameNamesChocolate.Children.HandPrefix + 1, 1, new Vector3(2.8f, -0.5f, SkewerZ));
        SideCharacter(root, GameNamesChocolate.Children.SidePrefix + 1, new Vector3(-3.0f, 0.6f, 0.2f));
        GameObject zone = s.Child(root, GameNamesChocolate.Children.SoundZone, new Vector3(1.6f, -0.8f, SkewerZ));
        Box(zone, new Vector3(0.6f, 1.6f, 1.0f), true);
        AudioSource zoneSound = s.Add<AudioSource>(zone);
        zoneSound.playOnAwake = false;
        zoneSound.clip = Tone("SkewerZone", 520.0f, 0.5f);
        s.Add<SkewerSoundZone>(zone);

        // Second station: the melting pot and its chunks, the spoon over the mixture, the chunks to drop.
        ChocolatePotBehavior meltPot = Pot(root, GameNamesChocolate.Children.MeltingPot, 1, new Vector3(MeltingX, -1.5f, 0.5f));
        for (int i = 1; i <= PotChunks; ++i)
        {
            CompositeSpriteControl chunk = ServingParts.Sprite(s, root, GameNamesChocolate.Children.MeltingChunkPrefix + i, ChunkCell + (i - 1) % 3,
                                                               new Vector3(MeltingX - 1.0f + 1.0f * (i - 1), -1.3f, 0.2f), new Vector2(0.6f, 0.6f), false);
            s.Add<MeltingChunk>(chunk.gameObject);
        }
        GameObject area = s.Child(root, GameNamesChocolate.Children.MeltingArea, new Vector3(MeltingX, -1.5f, 0.0f));
        CompositeSpriteControl mixture = ServingParts.Sprite(s, area, GameNamesChocolate.Children.Mixture, ChocolateCell,
                                                             Vector3.zero, new Vector2(3.0f, 1.5f), false);
        mixture.color = new Color(1.0f, 1.0f, 1.0f, 0.0f);
        GameObject swirls = s.Child(mixture.gameObject, GameNamesChocolate.Children.Swirls, new Vector3(0.0f, 0.0f, -0.05f));
        for (int i = 1; i <= 2; ++i)
        {
            CompositeSpriteControl swirl = ServingParts.Sprite(s, swirls, "Swirl" + i, SwirlCell, new Vector3(-0.6f + 1.2f * (i - 1), 0.0f, 0.0f),
                                                               new Vector2(0.5f, 0.5f), false);
            swirl.color = new Color(1.0f, 1.0f, 1.0f, 0.0f);
        }
        GameObject spoon = s.AtlasSprite(area, GameNamesChocolate.Children.Spoon, HandCell, new Vector3(3.0f, 0.0f, -1.5f),
                                         new Vector2(0.5f, 1.6f), true);
        s.Add<InputDispatcher>(spoon);
        s.Add<ChocolateSpoon>(spoon);
        for (int i = 1; i <= DropChunks; ++i)
        {
            GameObject chunk = s.Child(root, GameNamesChocolate.Children.ChunkPrefix + i, new Vector3(MeltingX - 2.5f + 2.5f * (i - 1), 3.0f, -1.0f));
            Box(chunk, new Vector3(0.9f, 0.9f, 0.4f), false);
            s.Add<InputDispatcher>(chunk);
            s.AtlasSprite(chunk, GameNamesChocolate.Children.ChunkLook, ChunkCell, Vector3.zero, new Vector2(0.9f, 0.9f), false);
            s.Add<ChocolateChunk>(chunk);
        }
        SideCharacter(root, GameNamesChocolate.Children.SidePrefix + 2, new Vector3(MeltingX + 3.0f, 3.5f, 0.2f));

        // Third station: the holders, the dipping pot with its chocolate, its hand and the splashes.
        var holders = new List<GameObject>();
        for (int i = 1; i <= Skewers; ++i)
        {
            GameObject holder = Character(root, GameNamesChocolate.Children.HolderPrefix + i, CharacterCell + 2 + i,
                                          new Vector3(ServingX - 2.2f + 4.4f * (i - 1), 3.2f, 0.0f));
            s.Child(holder, GameNamesChocolate.Children.HoldingPoint, new Vector3(0.0f, -1.4f, SkewerZ));
            holders.Add(holder);
        }
        Pot(root, GameNamesChocolate.Children.DippingPot, 2, new Vector3(ServingX, -3.0f, 0.5f));
        GameObject surface = s.AtlasSprite(root, GameNamesChocolate.Points.Surface, ChocolateCell, new Vector3(ServingX, SurfaceY, 0.3f),
                                           new Vector2(3.6f, 0.2f), false);
        // Its top is the chocolate's level; the trigger reaches well below it and through the skewers' depth.
        BoxCollider chocolate = Box(surface, new Vector3(3.6f, 3.0f, 3.0f), true);
        chocolate.center = new Vector3(0.0f, -1.5f, 0.0f);
        Hand(root, GameNamesChocolate.Children.HandPrefix + 2, 2, new Vector3(ServingX + 2.8f, 0.0f, SkewerZ));
        for (int i = 1; i <= Splashes; ++i)
        {
            CompositeSpriteControl splash = ServingParts.Sprite(s, root, GameNamesChocolate.Children.SplashPrefix + i, SplashCell,
                                                                new Vector3(ServingX - 0.8f + 1.6f * (i - 1), SurfaceY - 0.2f, -0.8f),
                                                                new Vector2(0.5f, 0.5f), false,
                                                                ServingParts.Animation("Splash", 1, SplashCell, SwirlCell, SplashCell));
            s.Child(splash.gameObject, GameNamesChocolate.Children.SplashTarget, new Vector3(0.0f, 1.2f, 0.0f));
            s.Add<ChocolateSplash>(splash.gameObject);
        }

        // The directors.
        GameObject directors = s.Child(root, GameNamesChocolate.Children.Directors, Vector3.zero);
        SkewerStageDirector first = s.Add<SkewerStageDirector>(directors);
        first.characters = characters;
        first.meltingStation = meltingStation.transform;
        StationMover mover = s.Add<StationMover>(directors);
        mover.stage = stage.transform;
        GameObject melting = s.Child(root, GameNamesChocolate.Children.MeltingDirector, new Vector3(MeltingX, 1.0f, -1.0f));
        s.ParticlesOn(melting);
        s.Add<ParticleSoundEmitter>(melting);
        MeltingStageDirector second = s.Add<MeltingStageDirector>(melting);
        second.servingStation = servingStation.transform;
        GameObject dipping = s.Child(root, GameNamesChocolate.Children.DippingDirector, new Vector3(ServingX, 1.0f, -1.0f));
        s.ParticlesOn(dipping);
        s.Add<ParticleSoundEmitter>(dipping);
        DippingStageDirector third = s.Add<DippingStageDirector>(dipping);
        third.holders = holders;

        Check(root, player, meltPot, mixture);
    }

    BoxCollider Box(GameObject holder, Vector3 size, bool trigger)
    {
        BoxCollider box = m_S.Add<BoxCollider>(holder);
        box.size = size;
        box.isTrigger = trigger;
        return box;
    }

    Rigidbody Body(GameObject holder)
    {
        Rigidbody body = m_S.Add<Rigidbody>(holder);
        body.useGravity = false;
        body.isKinematic = true;
        return body;
    }

    AudioClip Tone(string name, float frequency, float seconds)
    {
        return HalvoContentAuthoring.MakeClip(name, "sine", frequency, seconds);
    }

    // Legacy clips of a second under the names; nothing plays on its own.
    void Clips(GameObject target, params string[] names)
    {
        var clips = new AnimationClip[names.Length];
        for (int i = 0; i < names.Length; ++i)
            clips[i] = m_S.EventClip(names[i], 1.0f);
        m_S.Clips(target, clips);
    }

    GameObject Character(GameObject root, string name, int cell, Vector3 at)
    {
        GameObject character = m_S.AtlasSprite(root, name, cell, at, new Vector2(1.6f, 1.6f), false);
        Clips(character, GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
              GameNamesFoundations.Clips.CharacterSecondReaction);
        m_S.Add<CharacterAnimator>(character);
        return character;
    }

    void SideCharacter(GameObject root, string name, Vector3 at)
    {
        GameObject side = m_S.AtlasSprite(root, name, CharacterCell + 6, at, new Vector2(1.2f, 1.2f), false);
        Clips(side, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
        m_S.Add<TwoClipAnimator>(side);
    }

    // A skewer with its bottom marker, snap point, plain cover over the coated look (the cover's lower edge
    // rises to the chocolate's level as it is dipped), catch zone and stopper. Its box stops above the
    // stopper's, which has a body of its own, so the two never push each other.
    void Skewer(GameObject holder, string name, Vector3 local)
    {
        GameObject skewer = m_S.AtlasSprite(holder, name, SkewerCell, local, new Vector2(0.15f, SkewerHeight), false);
        Box(skewer, new Vector3(0.5f, 3.6f, 0.4f), false).center = new Vector3(0.0f, 0.2f, 0.0f);
        Body(skewer);
        m_S.Add<InputDispatcher>(skewer);
        float bottom = -1.5f;
        m_S.Child(skewer, GameNamesChocolate.Children.BottomMarker, new Vector3(0.0f, bottom, 0.0f));
        // The snap point's and the catch zone's triggers lie behind the skewer's own box, so presses reach the
        // skewer and not them.
        GameObject snap = m_S.Child(skewer, GameNamesChocolate.Children.SnapPoint, new Vector3(0.0f, 1.8f, 0.0f));
        Box(snap, new Vector3(0.4f, 0.4f, 0.2f), true).center = new Vector3(0.0f, 0.0f, 0.5f);
        CompositeSpriteControl cover = ServingParts.Sprite(m_S, skewer, GameNamesChocolate.Children.Coating, SkewerCell,
                                                           new Vector3(0.0f, bottom + CoatHeight * 0.5f, -0.02f), new Vector2(0.2f, CoatHeight), false);
        m_S.Add<MeshStretcher>(cover.gameObject).stretchVertically = true;
        GameObject coated = m_S.AtlasSprite(skewer, GameNamesChocolate.Children.CoatedSkewer, ChocolateCell,
                                            new Vector3(0.0f, bottom + CoatHeight * 0.5f, -0.01f), new Vector2(0.2f, CoatHeight), false);
        coated.GetComponent<MeshRenderer>().enabled = false;
        GameObject zone = m_S.Child(skewer, GameNamesChocolate.Children.CatchZone, new Vector3(0.0f, 0.5f, 0.0f));
        BoxCollider catchBox = Box(zone, new Vector3(2.0f, 3.0f, 0.2f), true);
        catchBox.center = new Vector3(0.0f, 0.0f, 0.5f);
        catchBox.enabled = false;
        m_S.Add<SkewerCatchZone>(zone);
        GameObject stopper = m_S.Child(skewer, GameNamesChocolate.Children.Stopper, new Vector3(0.0f, -1.7f, 0.0f));
        Box(stopper, new Vector3(0.8f, 0.2f, 0.6f), false);
        Body(stopper);
        m_S.Add<SkewerStopper>(stopper);
        m_S.Add<ChocolateSkewer>(skewer);
    }

    void Piece(GameObject root, string name, int index, Vector3 at)
    {
        int cell = PieceCell + (index - 1) % 4;
        GameObject piece = m_S.AtlasSprite(root, name, cell, at, new Vector2(0.7f, 0.45f), false);
        Box(piece, new Vector3(0.7f, 0.45f, 0.6f), false);
        Body(piece);
        AudioSource placed = m_S.Add<AudioSource>(piece);
        placed.playOnAwake = false;
        placed.clip = Tone("PiecePlaced", 660.0f, 0.2f);
        m_S.ParticlesOn(piece);
        m_S.Add<InputDispatcher>(piece);
        m_S.AtlasSprite(piece, GameNamesChocolate.Children.PlainLook, cell, new Vector3(0.0f, 0.0f, -0.01f), new Vector2(0.6f, 0.35f), false);
        foreach (string look in new string[] { GameNamesChocolate.Children.CoatedLookA, GameNamesChocolate.Children.CoatedLookB })
        {
            GameObject coated = m_S.AtlasSprite(piece, look, CoatedCell, new Vector3(0.0f, 0.0f, -0.02f), new Vector2(0.7f, 0.45f), false);
            coated.GetComponent<MeshRenderer>().enabled = false;
        }
        m_S.Add<ChocolateDropItem>(piece);
    }

    void Hand(GameObject root, string name, int kind, Vector3 at)
    {
        GameObject hand = m_S.AtlasSprite(root, name, HandCell, at, new Vector2(1.2f, 1.2f), false);
        Clips(hand, GameNamesChocolate.Clips.HandReady, GameNamesChocolate.Clips.HandAccept, GameNamesChocolate.Clips.HandIdle);
        GameObject trigger = m_S.Child(hand, GameNamesChocolate.Children.HandTrigger, Vector3.zero);
        Box(trigger, new Vector3(1.6f, 1.6f, 2.0f), true).enabled = false;
        m_S.Add<TakingHandTrigger>(trigger);
        m_S.Add<PimboTakingHand>(hand).kind = kind;
    }

    ChocolatePotBehavior Pot(GameObject root, string name, int kind, Vector3 at)
    {
        GameObject pot = m_S.AtlasSprite(root, name, PotCell, at, new Vector2(4.0f, 2.0f), false);
        // Behind everything pressed or dragged: the chunks' drops only read its bounds in x and y.
        Box(pot, new Vector3(4.0f, 2.0f, 0.4f), false);
        Clips(pot, GameNamesChocolate.Clips.PotDip);
        ServingParts.Sprite(m_S, pot, GameNamesChocolate.Children.Ripple, SwirlCell, new Vector3(0.0f, 1.0f, -0.6f),
                            new Vector2(1.0f, 0.3f), false, ServingParts.Animation("Ripple", 1, SwirlCell, ChocolateCell));
        m_S.Child(pot, GameNamesChocolate.Children.DipPoint, new Vector3(0.0f, 0.5f, -1.0f));
        m_S.Child(pot, GameNamesChocolate.Children.ReceivePoint, new Vector3(0.0f, 3.0f, -1.0f));
        float tone = 300.0f;
        foreach (string sound in new string[] { GameNamesChocolate.Children.FillSound, GameNamesChocolate.Children.StirLoop,
                                                GameNamesChocolate.Children.StirSound })
        {
            GameObject child = m_S.Child(pot, sound, Vector3.zero);
            AudioSource source = m_S.Add<AudioSource>(child);
            source.playOnAwake = false;
            source.clip = Tone(name + sound, tone, 0.6f);
            source.loop = sound == GameNamesChocolate.Children.StirLoop;
            tone += 80.0f;
        }
        ChocolatePotBehavior behaviour = m_S.Add<ChocolatePotBehavior>(pot);
        behaviour.kind = kind;
        return behaviour;
    }

    // Everything the three stages need to finish, by name and count.
    void Check(GameObject root, SoundBehavior player, ChocolatePotBehavior meltPot, CompositeSpriteControl mixture)
    {
        SceneBuild s = m_S;
        ServingParts.RequireClips(s, player, SoundIds);
        ChocolateSkewer[] skewers = root.GetComponentsInChildren<ChocolateSkewer>(true);
        s.Require(skewers.Length == Skewers, "needs " + Skewers + " skewers, has " + skewers.Length);
        foreach (ChocolateSkewer skewer in skewers)
        {
            Transform t = skewer.transform;
            foreach (string child in new string[] { GameNamesChocolate.Children.BottomMarker, GameNamesChocolate.Children.SnapPoint,
                                                    GameNamesChocolate.Children.Coating, GameNamesChocolate.Children.CoatedSkewer })
                s.Require(t.FindChild(child) != null, skewer.name + " has no child " + child);
            Transform cover = t.FindChild(GameNamesChocolate.Children.Coating);
            SpriteControl coverSprite = cover.GetComponent<SpriteControl>();
            s.Require(coverSprite != null && coverSprite.height > 0.0f && cover.GetComponent<MeshStretcher>() != null,
                      skewer.name + ": its cover needs a sprite with a height and a stretcher");
            s.Require(skewer.GetComponentsInChildren<SkewerCatchZone>(true).Length > 0, skewer.name + " has no catch zone");
            s.Require(skewer.GetComponentsInChildren<SkewerStopper>(true).Length > 0, skewer.name + " has no stopper");
            Transform holder = t.parent;
            s.Require(holder != null && holder.GetComponent<CharacterAnimator>() != null, skewer.name + " is held by no character");
        }
        s.Require(root.GetComponentsInChildren<ChocolateDropItem>(true).Length >= Pieces,
                  "needs " + Pieces + " pieces for " + Skewers + " skewers");
        int firstHands = 0, dipHands = 0;
        foreach (PimboTakingHand hand in root.GetComponentsInChildren<PimboTakingHand>(true))
        {
            if (hand.kind == 1)
                ++firstHands;
            else if (hand.kind == 2)
                ++dipHands;
            s.Require(hand.GetComponentsInChildren<TakingHandTrigger>(true).Length == 1, hand.name + " needs one trigger");
        }
        s.Require(firstHands >= 1 && dipHands >= 1, "needs a first-stage hand and a dipping hand");
        s.Require(root.GetComponentsInChildren<TwoClipAnimator>(true).Length > 0, "the mover needs a two-clip character");
        int meltPots = 0, dipPots = 0;
        foreach (ChocolatePotBehavior pot in root.GetComponentsInChildren<ChocolatePotBehavior>(true))
        {
            meltPots += pot.kind == 1 ? 1 : 0;
            dipPots += pot.kind == 2 ? 1 : 0;
            foreach (string child in new string[] { GameNamesChocolate.Children.DipPoint, GameNamesChocolate.Children.ReceivePoint,
                                                    GameNamesChocolate.Children.FillSound, GameNamesChocolate.Children.StirLoop,
                                                    GameNamesChocolate.Children.StirSound })
                s.Require(pot.transform.FindChild(child) != null, pot.name + " has no child " + child);
        }
        s.Require(meltPots >= 1 && dipPots >= 1, "needs a melting pot and a dipping pot");
        s.Require(root.GetComponentsInChildren<ChocolateSpoon>(true).Length == 1 && mixture.transform.FindChild(GameNamesChocolate.Children.Swirls) != null,
                  "needs one spoon beside a mixture with its swirls");
        int chunksWithLooks = 0;
        foreach (ChocolateChunk chunk in root.GetComponentsInChildren<ChocolateChunk>(true))
            chunksWithLooks += chunk.transform.GetChildCount() > 0 && meltPot.GetComponent<Collider>() != null ? 1 : 0;
        s.Require(chunksWithLooks >= 1, "needs a chunk to drop into the melting pot");
        foreach (ChocolateSplash splash in root.GetComponentsInChildren<ChocolateSplash>(true))
            s.Require(ServingParts.Frames(splash.gameObject, 0) > 0 && splash.transform.FindChild(GameNamesChocolate.Children.SplashTarget) != null,
                      splash.name + " needs an animation and a target");
        DippingStageDirector[] dippers = root.GetComponentsInChildren<DippingStageDirector>(true);
        DippingStageDirector dipping = dippers.Length == 1 ? dippers[0] : null;
        s.Require(dipping != null && dipping.holders != null && dipping.holders.Count == Skewers, "needs a holder per skewer");
        foreach (GameObject holder in dipping.holders)
            s.Require(holder.transform.FindChild(GameNamesChocolate.Children.HoldingPoint) != null &&
                      holder.GetComponent<CharacterAnimator>() != null, holder.name + " cannot hold a skewer");
        s.Require(root.transform.Find(GameNamesChocolate.Points.Surface) != null, "no chocolate surface");
    }
}
