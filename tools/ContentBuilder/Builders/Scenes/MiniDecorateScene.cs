using HalvoEngine;

// Decorate and bake: three items, each held by a carrier waiting off the screen that brings it in and
// lowers it onto the target; the machine at the top right, its slot within reach
// of where the items lie; the receiver at the bottom left; the celebration, the sound player and the
// director. Fails on content a flow cannot finish.
[ContentScene(GameNames.GameTypes.MiniDecorate)]
public sealed class MiniDecorateScene : ContentBuilder
{
    const int TargetCell = 36;
    const int CarrierCell = 32;
    const int ItemCell = 41;
    const int MachineCell = 37;
    const int StatusCell = 52;
    const int DoorCell = 55;
    const int ReceiverCell = 33;
    public const int Items = 3;

    // Where the scene's pieces lie and how its carriers move; the checks read these, so a fixture can hand
    // them a layout a flow could not finish.
    public sealed class Layout
    {
        public float ItemSize = 4.6f;
        public Vector3 TargetPosition = new Vector3(0.0f, -2.4f, 0.0f);
        public Vector2 TargetSize = new Vector2(3.0f, 0.6f);
        // A carrier waits off the screen at the right, comes in above the target on its first reaction,
        // lowers its item onto the target on its approach clip and rises away on its second reaction; its
        // item hangs below it.
        public float CarrierWaitX = 7.5f;
        public float CarrierApproachX = 2.0f;
        public float CarrierLandX = 0.0f;
        public float CarrierHighY = 3.0f;
        public float CarrierLandY = 1.5f;
        public float CarrierGoneY = 9.0f;
        // Both moves end before the carrier's idle clip (every 3 s) would cut them short.
        public float ComeInSeconds = 1.2f;
        public float LowerSeconds = 0.8f;
        public Vector3 ItemLocal = new Vector3(0.0f, -1.6f, -0.2f);
        public Vector3 MarkerLocal = new Vector3(0.0f, 0.8f, 0.0f);
        public Vector3 MachinePosition = new Vector3(2.2f, 3.8f, 0.5f);
        public Vector3 SlotLocal = new Vector3(0.0f, -0.3f, 0.0f);
        public Vector3 ReceiverPosition = new Vector3(-2.9f, -3.7f, -0.5f);
        public float ReceiverWidth = 1.5f;

        public float CarrierZ(int item)
        {
            return -1.0f - 0.1f * item;
        }
    }

    public static readonly Layout Standard = new Layout();
    static readonly int[] Sounds = { 0, 1, 3, 15, 37, 38, 40, 41 };

    // A legacy clip moving its object from one local position to another.
    static AnimationClip MoveClip(SceneBuild s, string name, float length, Vector3 from, Vector3 to)
    {
        if (!(length > 0.0f))
            throw new ContentBuildException(s.Name + ": the clip \"" + name + "\" needs a length above 0");
        AnimationClip clip = new AnimationClip();
        clip.name = name;
        clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0.0f, from.x, length, to.x));
        clip.SetCurve("", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0.0f, from.y, length, to.y));
        clip.SetCurve("", typeof(Transform), "localPosition.z", AnimationCurve.Linear(0.0f, from.z, length, to.z));
        return clip;
    }

    public static AnimationDefinition Animation(string name, int repeatCount, params int[] cells)
    {
        var definition = new AnimationDefinition(name);
        definition.frameRate = 8.0f;
        definition.repeatCount = repeatCount;
        definition.texturePaths = new string[cells.Length];
        definition.frameRecords = new SpriteFrameRecord[cells.Length];
        for (int i = 0; i < cells.Length; ++i)
        {
            definition.texturePaths[i] = name + "/" + i;
            definition.frameRecords[i] = SceneBuild.Frame(cells[i]);
        }
        return definition;
    }

    static void SoundPlayer(SceneBuild s, GameObject parent)
    {
        GameObject sounds = s.Child(parent, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, "Music", Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(sounds);
        var clips = new AudioClip[Sounds.Length];
        for (int i = 0; i < Sounds.Length; ++i)
            clips[i] = HalvoContentAuthoring.MakeClip(GameNames.Sounds.Name(Sounds[i]), ContentSounds.Kind(Sounds[i]),
                                                      ContentSounds.Frequency(Sounds[i]), ContentSounds.EffectSeconds);
        player.clips = clips;
    }

    public override void Build(SceneBuild s)
    {
        Layout l = Standard;
        CheckLayout(s.Name, l);
        GameObject root = s.Skeleton(new Color(0.4f, 0.50f, 0.6f, 1.0f));
        foreach (string behind in new[] { GameNames.Children.Title, GameNames.Children.Label, GameNames.Children.Dispatcher })
        {
            Transform moved = root.transform.Find(behind);
            moved.localPosition = new Vector3(moved.localPosition.x, moved.localPosition.y, 3.0f);
        }
        s.AtlasSprite(root, GameNamesDecorate.Children.LandingTarget, TargetCell, l.TargetPosition, l.TargetSize, true);

        GameObject dab;
        if (!ContentAssets.Prefabs.TryGetValue(GameNamesDecorate.Resources.Dab, out dab))
            throw new ContentBuildException(s.Name + ": no prefab " + GameNamesDecorate.Resources.Dab);
        for (int i = 0; i < Items; ++i)
        {
            float z = l.CarrierZ(i);
            var waiting = new Vector3(l.CarrierWaitX, l.CarrierHighY, z);
            var above = new Vector3(l.CarrierApproachX, l.CarrierHighY, z);
            var lowered = new Vector3(l.CarrierLandX, l.CarrierLandY, z);
            GameObject carrier = s.AtlasSprite(root, "Carrier" + (i + 1), CarrierCell, waiting, new Vector2(1.2f, 1.2f), false);
            s.Clips(carrier, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                    MoveClip(s, GameNamesFoundations.Clips.CharacterFirstReaction, l.ComeInSeconds, waiting, above),
                    MoveClip(s, GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f, lowered, new Vector3(l.CarrierLandX, l.CarrierGoneY, z)),
                    MoveClip(s, GameNamesDecorate.Clips.CarrierApproach, l.LowerSeconds, above, lowered));
            // The director wakes it when its item's turn comes.
            s.Add<CharacterAnimator>(carrier).enabled = false;
            GameObject item = s.Child(carrier, "Item" + (i + 1), l.ItemLocal);
            s.Sprite(item, new Vector2(l.ItemSize, l.ItemSize), Animation("Decorated", 0, ItemCell + i, ItemCell + i + 8));
            s.Add<BoxCollider>(item).size = new Vector3(l.ItemSize, l.ItemSize, 1.0f);
            s.Add<InputDispatcher>(item);
            s.Child(item, GameNamesDecorate.Children.Marker, l.MarkerLocal);
            s.Add<BoundsPlacementGame>(item).dabPrefab = dab;
        }

        GameObject machine = s.AtlasSprite(root, "Machine", MachineCell, l.MachinePosition, new Vector2(2.2f, 1.6f), false);
        s.Add<AudioSource>(machine).playOnAwake = false;
        GameObject particles = s.Child(machine, GameNamesDecorate.Children.MachineParticles, l.SlotLocal);
        s.ParticlesOn(particles);
        s.Sprite(s.Child(machine, GameNamesDecorate.Children.MachineStatus, new Vector3(0.6f, 0.5f, -0.1f)), new Vector2(0.5f, 0.5f),
                 Animation("Starting", -1, StatusCell, StatusCell + 1), Animation("Inside", -1, StatusCell + 1, StatusCell + 2),
                 Animation("Stopped", 0, StatusCell + 2));
        s.Sprite(s.Child(machine, GameNamesDecorate.Children.MachineDoor, new Vector3(-0.5f, 0.0f, -0.1f)), new Vector2(1.0f, 1.2f),
                 Animation("Door", 0, DoorCell, DoorCell + 1));
        CookingMachine cooker = s.Add<CookingMachine>(machine);
        cooker.startClip = HalvoContentAuthoring.MakeClip("MachineStart", "chirp", 330.0f, 0.4f);
        cooker.runningClip = HalvoContentAuthoring.MakeClip("MachineRunning", "noise", 200.0f, 0.8f);

        GameObject receiver = s.AtlasSprite(root, "Receiver", ReceiverCell, l.ReceiverPosition, new Vector2(l.ReceiverWidth, 1.5f), true);
        s.Clips(receiver, s.EventClip(GameNamesDecorate.Clips.ReceiverIdle, 1.0f), s.EventClip(GameNamesDecorate.Clips.ReceiverReady, 1.0f),
                s.EventClip(GameNamesDecorate.Clips.ReceiverAccept, 1.0f));
        s.Add<ReceivingCharacter>(receiver);

        GameObject celebration = s.Child(root, "Celebration", new Vector3(0.0f, 3.0f, -2.0f));
        s.ParticlesOn(celebration);
        s.Add<ParticleSoundEmitter>(celebration);
        s.Add<PlacementSceneDirector>(s.Child(root, "Director", Vector3.zero));
        SoundPlayer(s, root);
        CheckDab(s.Name, l, dab);
    }

    // The items land, hold more than 20 decorations 0.9 apart, lie within the machine's reach below its slot
    // and can be dragged past the receiver's line on screen.
    public static void CheckLayout(string scene, Layout l)
    {
        float targetTop = l.TargetPosition.y + l.TargetSize.y * 0.5f;
        float landedBottom = l.CarrierLandY + l.ItemLocal.y - l.ItemSize * 0.5f;
        if (!(landedBottom < targetTop))
            throw new ContentBuildException(scene + ": a brought-in item stops at " + landedBottom + ", above the target's top " + targetTop);
        if (!(l.CarrierHighY + l.ItemLocal.y - l.ItemSize * 0.5f > targetTop))
            throw new ContentBuildException(scene + ": a carried item already lies on the target");
        float approachFrom = l.TargetPosition.x + l.TargetSize.x * 0.5f + BoundsPlacementGame.ApproachReach;
        if (!(l.CarrierApproachX < approachFrom))
            throw new ContentBuildException(scene + ": a carrier stops at x " + l.CarrierApproachX + ", never near enough the target to lower its item");
        if (!(l.CarrierWaitX >= approachFrom))
            throw new ContentBuildException(scene + ": a waiting carrier already lowers its item");
        if (!(l.ComeInSeconds + l.LowerSeconds < 3.0f))
            throw new ContentBuildException(scene + ": the carrier's idle clip would cut its moves short");
        int across = (int)((l.ItemSize - 0.2f) / BoundsPlacementGame.DabSpacing) + 1;
        if (across * across <= BoundsPlacementGame.EnoughDabsAbove)
            throw new ContentBuildException(scene + ": an item holds " + across * across + " decorations, the game needs " +
                                            (BoundsPlacementGame.EnoughDabsAbove + 1));
        float slotX = l.MachinePosition.x + l.SlotLocal.x;
        if (!(Mathf.Abs(slotX - (l.CarrierLandX + l.MarkerLocal.x)) < BoundsPlacementGame.MachineReach))
            throw new ContentBuildException(scene + ": the items lie out of the machine's reach");
        if (!(l.MachinePosition.y + l.SlotLocal.y > l.CarrierLandY + l.ItemLocal.y + l.MarkerLocal.y))
            throw new ContentBuildException(scene + ": a landed item's marker is above the machine slot");
        float line = l.ReceiverPosition.x + l.ReceiverWidth / 1.5f;
        if (!(line > -SceneBuild.CameraHalfHeight * 0.75f))
            throw new ContentBuildException(scene + ": the receiver's line " + line + " lies off the screen");
    }

    // The decoration lies within every item's collider in depth and has its script and both looks.
    public static void CheckDab(string scene, Layout l, GameObject dab)
    {
        float dabZ = dab.transform.position.z;
        for (int i = 0; i < Items; ++i)
        {
            float itemZ = l.CarrierZ(i) + l.ItemLocal.z;
            if (Mathf.Abs(dabZ - itemZ) >= 0.5f)
                throw new ContentBuildException(scene + ": the decorations' z " + dabZ + " is outside item " + (i + 1) + "'s collider");
        }
        CompositeSpriteControl dabSprite = dab.GetComponent<CompositeSpriteControl>();
        if (dab.GetComponent<DecorationDab>() == null || dabSprite == null || dabSprite.definitions == null || dabSprite.definitions.Length < 2)
            throw new ContentBuildException(scene + ": the decoration needs its script and a raw and a cooked look");
    }
}
