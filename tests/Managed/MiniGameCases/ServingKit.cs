using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // A serving scene as the content lays it out: the controller with its two holders, the table, the
    // mouth point, the crumb emitter and burst, the celebration's two emitters and the sound player; the
    // animals' characters and the dishes under their resource paths (made once per process, under an
    // inactive holder so the templates themselves never run).
    public class ServingKit
    {
        public EatingGameController controller;
        public SoundBehavior sound;
        public GameObject table;
        public CrumbBurst burst;
        public ParticleEmitter crumbEmitter;
        public CelebrationEmitters celebration;

        // The animals with a character; the others have none under their path.
        public static readonly MiniGameAnimalType[] Animals = { MiniGameAnimalType.Bear, MiniGameAnimalType.Cat };
        public static readonly Vector3 CharacterAt = new Vector3(0F, 1.2F, 0F);
        public static readonly Vector2 FaceSize = new Vector2(3F, 3F);
        public static readonly Vector3 DishAt = new Vector3(0F, -1.6F, 0F);
        public static readonly Vector3 ShakerAt = new Vector3(2.5F, -1.6F, 0F);
        public const int LongBlinkFrames = 40;
        public const int CookieSprites = 3;
        public const string LayeredDish = "Layered";
        public const float EffectSeconds = 0.2F;
        public const string EffectClips = "Sound5,Sound51,Sound80,Sound81,Sound82";

        static GameObject prefabs;
        public static GameObject holderA;
        public static GameObject holderB;
        static readonly Dictionary<string, GameObject> characters = new Dictionary<string, GameObject>();

        // A template is built inactive, woken once (so its scripts have their instances and its sprites their
        // animations) and then parked under the inactive holder, where nothing of it runs.
        static GameObject Template(string name)
        {
            var template = new GameObject(name);
            template.SetActive(false);
            return template;
        }

        static GameObject Park(GameObject template)
        {
            template.SetActive(true);
            template.transform.parent = prefabs.transform;
            MiniGameHost.MarkAsPrefab(template);
            return template;
        }

        static GameObject MakeCharacter(MiniGameAnimalType animal, int blinkFrames, int blinkRepeat)
        {
            GameObject root = Template(animal.ToString());
            root.transform.position = CharacterAt;
            root.AddComponent<AudioSource>().playOnAwake = false;
            CompositeSpriteControl face = MiniGameKit.Sprite(root, GameNames.Children.Face, Vector3.zero, FaceSize, false,
                MiniGameKit.Animation("Chew", 4, -1), MiniGameKit.Animation("Satisfied", 2), MiniGameKit.Animation("Open", 2));
            CompositeSpriteControl eyes = MiniGameKit.Sprite(root, GameNames.Children.Eyes, new Vector3(0F, 0.5F, -0.1F),
                new Vector2(1.2F, 0.4F), false, MiniGameKit.Animation("Blink", blinkFrames, blinkRepeat),
                MiniGameKit.Animation("Satisfied", 2));
            var character = root.AddComponent<EatingCharacter>();
            character.face = face.gameObject;
            character.eyes = eyes.gameObject;
            character.chewClip = SceneClips.Clip("chew");
            character.doneClip = SceneClips.Clip("done");
            character.openClip = SceneClips.Clip("open");
            return Park(root);
        }

        // A dish: a root named like it, its food a sprite with a collider, a falling body, a dispatcher and the
        // food script; the cookie box's food carries two more sprites, a layered food a child sprite.
        static GameObject MakeDish(string path, string name)
        {
            GameObject root = Template(name);
            root.transform.position = DishAt;
            string foodName = name + GameNames.Children.FoodSuffix;
            if (name == LayeredDish)
                foodName = GameNames.Dishes.Special + GameNamesServing.LayeredMarker + GameNames.Children.FoodSuffix;
            CompositeSpriteControl food = MiniGameKit.Sprite(root, foodName, Vector3.zero, new Vector2(1F, 1F), true,
                                                             MiniGameKit.Animation("Look", 4));
            if (name == GameNames.Dishes.CookieBox)
                for (int i = 1; i < CookieSprites; ++i)
                    MiniGameKit.Sprite(food.gameObject, "Cookie" + i, new Vector3(0.3F * i, 0F, -0.01F), new Vector2(0.3F, 0.3F),
                                       false, MiniGameKit.Animation("Cookies", 4));
            if (name == LayeredDish)
                MiniGameKit.Sprite(food.gameObject, GameNames.Dishes.Special + "Layer", new Vector3(0F, 0F, -0.01F),
                                   new Vector2(1F, 1F), false, MiniGameKit.Animation("EatLayers", 3));
            var body = food.gameObject.AddComponent<Rigidbody>();
            body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotation;
            food.gameObject.AddComponent<InputDispatcher>();
            food.gameObject.AddComponent<FoodItem>();
            Park(root);
            MiniGameHost.AddObjectResource(path, root);
            return root;
        }

        static void MakePrefabs()
        {
            if (prefabs != null)
                return;
            prefabs = new GameObject("Prefabs");
            prefabs.SetActive(false);
            // The bear blinks for 3 frames of 15 a second; the cat for 40, longer than 120 stepped frames.
            characters[MiniGameAnimalType.Bear.ToString()] = MakeCharacter(MiniGameAnimalType.Bear, 3, 0);
            characters[MiniGameAnimalType.Cat.ToString()] = MakeCharacter(MiniGameAnimalType.Cat, LongBlinkFrames, 0);
            foreach (int gameType in GameNames.Dishes.OwnGameTypes)
                MakeDish(GameNames.Resources.DishPrefix + GameNames.Dishes.Name(gameType), GameNames.Dishes.Name(gameType));
            for (int result = 0; result < GameNames.Dishes.Cooked.Length; ++result)
                MakeDish(GameNames.Resources.CookedDishPrefix + GameNames.Dishes.CookedName(result), GameNames.Dishes.CookedName(result));
            holderA = Template(GameNames.Dishes.HolderA);
            holderA.transform.position = new Vector3(0F, -2.2F, 0F);
            Park(holderA);
            holderB = Template(GameNames.Dishes.HolderB);
            holderB.transform.position = new Vector3(0F, -2.2F, 0F);
            Park(holderB);
            foreach (KeyValuePair<string, GameObject> entry in characters)
                MiniGameHost.AddObjectResource(EatingGameController.CharacterPath((MiniGameAnimalType)System.Enum.Parse(typeof(MiniGameAnimalType), entry.Key)),
                                               entry.Value);
        }

        // The layered test dish stands in for game type 2's (its path is that dish's until the case puts it back).
        public static void UseLayeredDishFor(int gameType)
        {
            MakePrefabs();
            MakeDish(GameNames.Resources.DishPrefix + GameNames.Dishes.Name(gameType), LayeredDish);
        }

        public static void RestoreDish(int gameType)
        {
            MakeDish(GameNames.Resources.DishPrefix + GameNames.Dishes.Name(gameType), GameNames.Dishes.Name(gameType));
        }

        // The scene for the game type, animal and result, started by one frame.
        public static ServingKit Start(int gameType, MiniGameAnimalType animal, int result)
        {
            MakePrefabs();
            SavedGameState state = SavedGameState.Instance;
            state.GameType = (GastrovellClientBehaviour.GameType)gameType;
            state.AnimalType = animal;
            state.MiniGameResult = result;
            MiniGameKit.MakeMainCamera();
            var kit = new ServingKit();
            GameObject root = MiniGameKit.Make(GameNames.Scenes.Serving);
            root.SetActive(false);
            kit.table = MiniGameKit.Child(root, GameNames.Children.Table, new Vector3(0F, -3F, 0F));
            kit.table.AddComponent<BoxCollider>().size = new Vector3(7F, 1F, 2F);
            MiniGameKit.Child(root, GameNames.Children.MouthPoint, new Vector3(0F, 1.2F, -0.2F));
            GameObject emitter = MiniGameKit.Child(root, GameNames.Children.CrumbEmitter, new Vector3(0F, 1.2F, -0.3F));
            kit.crumbEmitter = Emitter(emitter);
            GameObject burst = MiniGameKit.Child(root, GameNames.Children.CrumbBurst, new Vector3(0F, 1.2F, -0.3F));
            Emitter(burst);
            kit.burst = burst.AddComponent<CrumbBurst>();
            GameObject celebration = MiniGameKit.Child(root, GameNames.Children.Celebration, new Vector3(0F, 3.5F, -0.5F));
            Emitter(MiniGameKit.Child(celebration, "Left", new Vector3(-2.5F, 0F, 0F)));
            Emitter(MiniGameKit.Child(celebration, "Right", new Vector3(2.5F, 0F, 0F)));
            kit.celebration = celebration.AddComponent<CelebrationEmitters>();
            kit.sound = MiniGameKit.MakeSoundPlayer(MiniGameKit.Child(root, GameNames.Children.Sounds, Vector3.zero), EffectSeconds,
                                                    EffectClips.Split(','));
            root.AddComponent<BytesTextureLoader>();
            kit.controller = root.AddComponent<EatingGameController>();
            kit.controller.holderPrefabA = holderA;
            kit.controller.holderPrefabB = holderB;
            root.SetActive(true);
            Stepper.Step(1);
            return kit;
        }

        static ParticleEmitter Emitter(GameObject holder)
        {
            var emitter = holder.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            emitter.emit = false;
            var animator = holder.AddComponent<ParticleAnimator>();
            animator.colorAnimation = new[] { Color.white, Color.white, Color.white, Color.white, Color.white };
            return emitter;
        }

        // A shaker of the kind beside the dish: a sprite with a collider, a body, an emitter and a dispatcher.
        public ShakerItem AddShaker(int kind, bool kinematic)
        {
            GameObject holder = MiniGameKit.Make(GameNamesServing.ShakerPrefix + kind);
            holder.SetActive(false);
            holder.transform.position = ShakerAt;
            holder.AddComponent<BoxCollider>().size = new Vector3(0.6F, 1F, 0.2F);
            var body = holder.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.isKinematic = kinematic;
            body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotation;
            Emitter(holder);
            holder.AddComponent<InputDispatcher>();
            var shaker = holder.AddComponent<ShakerItem>();
            shaker.kind = kind;
            holder.SetActive(true);
            Stepper.Step(1);
            return shaker;
        }

        // The scene's own, not a parked template's.
        public static T Live<T>() where T : Component
        {
            foreach (Object found in Object.FindObjectsOfType(typeof(T)))
            {
                var each = (T)found;
                if (each.gameObject.activeInHierarchy)
                    return each;
            }
            return null;
        }

        public EatingCharacter Character
        {
            get { return Live<EatingCharacter>(); }
        }

        public FoodItem Food
        {
            get { return Live<FoodItem>(); }
        }

        public static SpriteControl SpriteOf(GameObject holder)
        {
            return holder.GetComponent<SpriteControl>();
        }

        // The clones the scene made (the character, the dish and its holder) go with the case.
        public void Clear()
        {
            foreach (Object found in Object.FindObjectsOfType(typeof(Transform)))
            {
                var each = (Transform)found;
                if (each != null && each.parent == null && each.name.EndsWith("(Clone)"))
                    Object.DestroyImmediate(each.gameObject);
            }
            MiniGameKit.Clear();
        }
    }
}
