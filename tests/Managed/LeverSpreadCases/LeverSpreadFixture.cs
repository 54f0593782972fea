using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.LeverSpread
{
    // The lever-and-spread scene in code: the lever phase under the main camera (the target, the item in its
    // character's hand, the lever, the press sprite, the pump particles, the lever's celebration), the spread
    // phase 20 units to the right under its own camera, off (the area, the tool in its character's hand, the
    // blob template far away), the director's celebration and the director. One frame starts it all.
    public sealed class LeverSpreadFixture
    {
        public const float SpreadX = 20F;
        public static readonly Vector3 TargetAt = new Vector3(0.5F, -2.5F, 0F);
        public static readonly Vector2 TargetSize = new Vector2(2F, 1F);
        public static readonly Vector3 ItemAt = new Vector3(-2F, 2F, -1F);
        public static readonly Vector3 LeverAt = new Vector3(2.6F, -1F, -1F);
        public const float RestRow = 410F;
        public static readonly Vector3 AreaAt = new Vector3(SpreadX, 0F, 0.1F);
        public static readonly Vector2 AreaSize = new Vector2(6.4F, 4.8F);
        public static readonly Vector3 ToolAt = new Vector3(SpreadX + 2F, -1.9F, -2F);
        public static readonly Vector3 TipOffset = new Vector3(0F, -0.3F, 0F);
        public const float BlobZ = -0.1F;
        // The press sprite's frames stand still between the game's calls: a rate that never steps in a case.
        public const int PressFrames = 12;

        public LeverAndSpreadDirector director;
        public SoundEffectItem lever;
        public FreeFallItem item;
        public ParentingDragItem tool;
        public SpreadArea area;
        public GameObject target;
        public Camera leverCamera;
        public Camera spreadCamera;
        public CharacterAnimator itemHolder;
        public CharacterAnimator toolHolder;
        public CompositeSpriteControl press;
        public ParticleEmitter pumpParticles;
        public ParticleEmitter leverCelebration;
        public ParticleEmitter celebration;
        public GameObject blobPrefab;
        public AudioClip pumpClip;

        public LeverSpreadFixture() : this(AreaSize)
        {
        }

        public LeverSpreadFixture(Vector2 areaSize)
        {
            leverCamera = KitchenKit.Clear();
            Physics.gravity = LeverAndSpreadDirector.StandardGravity;

            itemHolder = KitchenKit.Character(GameNamesLeverSpread.Objects.ItemHolder, ItemAt + new Vector3(-0.5F, 0.3F, 1F));
            GameObject itemObject = KitchenKit.Pressable(GameNamesLeverSpread.Objects.Item, ItemAt, new Vector2(0.8F, 0.8F),
                                                         itemHolder.gameObject);
            FloorKit.made.Add(itemObject);
            itemObject.transform.localRotation = Quaternion.Euler(0F, 0F, 30F);
            Sprite(itemObject, 3, 0.001F);
            KitchenKit.Animated(itemObject, "Settle");
            var body = itemObject.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.constraints = RigidbodyConstraints.FreezeRotation | RigidbodyConstraints.FreezePositionZ;
            item = itemObject.AddComponent<FreeFallItem>();
            // The spread phase's character last: made at run time, it is the first one found.
            toolHolder = KitchenKit.Character(GameNamesLeverSpread.Objects.SpreadHolder, ToolAt + new Vector3(0.5F, 0F, 1F));
            GameObject toolObject = KitchenKit.Pressable(GameNamesLeverSpread.Objects.Spreader, ToolAt, new Vector2(0.6F, 0.9F),
                                                         toolHolder.gameObject);
            // Taken out of their characters' hands, the tool and the item must still go with the case.
            FloorKit.made.Add(toolObject);
            Sprite(toolObject, 2, 8F);
            KitchenKit.Make(GameNamesLeverSpread.Children.Tip, ToolAt + TipOffset, toolObject);
            blobPrefab = KitchenKit.Make("Blob Template", new Vector3(60F, 60F, BlobZ));
            tool = toolObject.AddComponent<ParentingDragItem>();
            tool.prefab = blobPrefab;
            GameObject areaObject = KitchenKit.Make(GameNames.Children.SpreadArea, AreaAt);
            KitchenKit.Box(areaObject, areaSize);
            area = areaObject.AddComponent<SpreadArea>();

            GameObject view = KitchenKit.Make(GameNamesLeverSpread.Objects.SpreadCamera, new Vector3(SpreadX, 0F, -10F));
            spreadCamera = view.AddComponent("Camera") as Camera;
            spreadCamera.orthographic = true;
            spreadCamera.orthographicSize = 5F;
            spreadCamera.enabled = false;
            view.tag = "MainCamera";

            target = KitchenKit.Make(GameNamesLeverSpread.Objects.Target, TargetAt);
            target.AddComponent<BoxCollider>().size = new Vector3(TargetSize.x, TargetSize.y, 1F);

            // The rest height is the world height of a pixel row, as the lever reads the pointer.
            Vector3 rest = LeverAt;
            rest.y = leverCamera.ScreenToWorldPoint(new Vector3(0F, RestRow, 10F)).y;
            GameObject leverObject = KitchenKit.Pressable(GameNamesLeverSpread.Objects.Lever, rest, new Vector2(0.8F, 1.2F));
            leverObject.AddComponent<AudioSource>();
            lever = leverObject.AddComponent<SoundEffectItem>();
            pumpClip = SceneClips.Clip("Pump", 0.25F);
            lever.pumpClip = pumpClip;
            GameObject pressObject = KitchenKit.Make(GameNamesLeverSpread.Objects.Press, new Vector3(1.5F, 1F, 0.5F));
            press = Sprite(pressObject, PressFrames, 0.001F);
            pumpParticles = Emitter(GameNamesLeverSpread.Objects.PumpParticles, false);
            leverCelebration = Emitter(GameNamesLeverSpread.Objects.LeverCelebration, true);
            celebration = Emitter(GameNames.Children.Celebration, true);

            director = KitchenKit.Make(GameNamesLeverSpread.Objects.Director, Vector3.zero).AddComponent<LeverAndSpreadDirector>();
            director.leverCamera = leverCamera;
            director.spreadCamera = spreadCamera;
            Stepper.Step(1);
            FloorKit.TakeLog();
        }

        static ParticleEmitter Emitter(string name, bool celebrating)
        {
            GameObject holder = KitchenKit.Make(name, new Vector3(0F, 3F, -0.5F));
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            emitter.emit = false;
            if (celebrating)
                holder.AddComponent<ParticleSoundEmitter>();
            return emitter;
        }

        // A sprite control with one animation of that many frames at the rate, the last kept.
        public static CompositeSpriteControl Sprite(GameObject target, int frames, float rate)
        {
            bool wasActive = target.activeSelf;
            target.SetActive(false);
            var sprite = target.AddComponent<CompositeSpriteControl>();
            var definition = new AnimationDefinition("Look");
            definition.frameRate = rate;
            definition.endAction = AnimationEndAction.KeepLastFrame;
            definition.texturePaths = new string[frames];
            definition.frameRecords = new SpriteFrameRecord[frames];
            for (int f = 0; f < frames; ++f)
            {
                definition.texturePaths[f] = "Look/" + f;
                var record = new SpriteFrameRecord();
                record.uvRectangle = new Rect((f % 8) * 0.125F, 0F, 0.125F, 1F);
                definition.frameRecords[f] = record;
            }
            sprite.definitions = new[] { definition };
            sprite.width = 1F;
            sprite.height = 1F;
            target.SetActive(wasActive);
            return sprite;
        }

        public static Vector2 Pixel(Vector3 world)
        {
            return SceneFinger.PixelOf(world);
        }

        // Presses the object where it stands and drags it through the points, a frame each; released at the
        // last one when asked.
        public static void Drag(GameObject held, Vector3[] through, bool release)
        {
            SceneFinger.Down(Pixel(held.transform.position));
            foreach (Vector3 at in through)
                SceneFinger.Move(Pixel(at));
            if (release)
                SceneFinger.Up(Pixel(through.Length > 0 ? through[through.Length - 1] : held.transform.position));
        }

        // The item dragged over the target's middle at the height and let go: it drops.
        public void DropItem(float height = 4.5F)
        {
            Drag(item.gameObject, new[] { new Vector3(TargetAt.x, 2F, ItemAt.z), new Vector3(TargetAt.x, height, ItemAt.z) }, true);
        }

        // Lets the dropped item land, then presses the lever and pulls it down to the snap; the finger stays
        // down.
        public void PullToSnap()
        {
            Stepper.Step(30);
            SceneFinger.Down(Pixel(lever.transform.position));
            SceneFinger.Move(Pixel(new Vector3(LeverAt.x, -3F, 0F)));
            SceneFinger.Move(Pixel(new Vector3(LeverAt.x, -4.9F, 0F)));
        }

        // Shown frame of the press sprite's animation; a frame the game never asks for is put back, so each
        // call of the game shows as a change.
        public const int Untouched = PressFrames - 2;

        public int PressFrame()
        {
            FrameAnimation shown = press.CurrentAnimation;
            return shown == null ? -1 : shown.CurrentFrame;
        }

        public void MarkPress()
        {
            if (press.CurrentAnimation != null)
                press.CurrentAnimation.SetCurrentFrame(Untouched);
        }
    }
}
