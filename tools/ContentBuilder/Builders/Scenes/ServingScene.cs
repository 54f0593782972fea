using HalvoEngine;

// The eating game's scene: the controller on the scene's root with the texture loader and both holders,
// the table (its collider deep enough for everything on it), the mouth point and the crumb emitter found by
// name, the crumb burst, the celebration's emitters, two shakers and the sound player. The build refuses a
// scene whose meal could not be finished: an animal without its character, a game type without its dish,
// food that cannot be grabbed, eaten or dropped, a sound the scripts play without a clip.
[ContentScene(GameNames.Scenes.Serving)]
public sealed class ServingScene : ContentBuilder
{
    // The table's atlas cell, the shakers' cell.
    const int TableCell = 46;
    const int ShakerCell = 58;
    static readonly int[] Sounds = { 5, 51, 80, 81, 82, 86 };

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.85f, 0.7f, 0.55f, 1.0f));
        EatingGameController controller = s.Add<EatingGameController>(root);
        s.Add<BytesTextureLoader>(root);
        controller.holderPrefabA = Prefab(s, GameNames.Resources.HolderPrefix + GameNames.Dishes.HolderA);
        controller.holderPrefabB = Prefab(s, GameNames.Resources.HolderPrefix + GameNames.Dishes.HolderB);
        GameObject table = s.AtlasSprite(root, GameNames.Children.Table, TableCell, new Vector3(0.0f, -3.0f, 0.2f), new Vector2(7.0f, 1.0f),
                                         true);
        table.GetComponent<BoxCollider>().size = new Vector3(7.0f, 1.0f, ServingParts.TableDepth);
        s.Child(root, GameNames.Children.MouthPoint, new Vector3(0.0f, 1.2f, -0.2f));
        s.Emitter(root, GameNames.Children.CrumbEmitter, new Vector3(0.0f, 1.2f, -0.3f));
        GameObject burst = s.Emitter(root, GameNames.Children.CrumbBurst, new Vector3(0.0f, 1.2f, -0.3f)).gameObject;
        s.Add<CrumbBurst>(burst);
        GameObject celebration = s.Child(root, GameNames.Children.Celebration, new Vector3(0.0f, 3.5f, -0.5f));
        s.Add<CelebrationEmitters>(celebration);
        s.Emitter(celebration, "Left", new Vector3(-2.5f, 0.0f, 0.0f));
        s.Emitter(celebration, "Right", new Vector3(2.5f, 0.0f, 0.0f));
        for (int kind = 0; kind < 2; ++kind)
            Shaker(s, root, kind, new Vector3(kind == 0 ? -2.6f : 2.6f, -1.9f, -0.1f));
        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        SoundBehavior player = ServingParts.SoundPlayer(s, sounds, Sounds);
        Check(s, controller, table, player);
    }

    // A shaker standing on the table: its own emitter, body, collider and dispatcher; its look a child sprite.
    static void Shaker(SceneBuild s, GameObject root, int kind, Vector3 at)
    {
        GameObject shaker = s.Child(root, GameNamesServing.ShakerPrefix + kind, at);
        s.Add<BoxCollider>(shaker).size = new Vector3(0.6f, 1.0f, 0.2f);
        Rigidbody body = s.Add<Rigidbody>(shaker);
        body.constraints = ServingParts.Upright;
        s.ParticlesOn(shaker);
        s.Add<InputDispatcher>(shaker);
        s.AtlasSprite(shaker, GameNames.Children.Body, ShakerCell, Vector3.zero, new Vector2(0.6f, 1.0f), false);
        s.Add<ShakerItem>(shaker).kind = kind;
    }

    static GameObject Prefab(SceneBuild s, string path)
    {
        GameObject prefab;
        if (!ContentAssets.Prefabs.TryGetValue(path, out prefab))
            throw new ContentBuildException(s.Name + ": no prefab " + path);
        return prefab;
    }

    static void Check(SceneBuild s, EatingGameController controller, GameObject table, SoundBehavior player)
    {
        foreach (string animal in GameNames.Animals.Members)
        {
            string path = GameNames.Resources.EatingCharacterPrefix + animal + GameNames.Resources.EatingCharacterSuffix;
            EatingCharacter character = Prefab(s, path).GetComponent<EatingCharacter>();
            s.Require(character != null, path + " has no eating character");
            s.Require(ServingParts.Animations(character.face) >= 3 && character.face.GetComponent<Renderer>() != null,
                      path + ": the face needs a renderer and its chewing, satisfied and open animations");
            s.Require(ServingParts.Animations(character.eyes) >= 2, path + ": the eyes need their blink and satisfied animations");
            s.Require(character.GetComponent<AudioSource>() != null, path + " has no voice");
        }
        // The collider's box (centred on its object) from its transform: the build's objects are asleep, so no
        // physics shape answers.
        BoxCollider box = table.GetComponent<BoxCollider>();
        Bounds top = new Bounds(table.transform.position, box.size);
        for (int gameType = 0; gameType < GameNames.GameTypes.Members.Length; ++gameType)
        {
            int results = gameType == 4 ? GameNames.Dishes.Cooked.Length : 1;
            for (int result = 0; result < results; ++result)
            {
                bool special;
                string path = EatingGameController.DishPath(gameType, result, out special);
                GameObject dish = Prefab(s, path);
                s.Require((special ? controller.holderPrefabB : controller.holderPrefabA) != null, path + " has no holder");
                FoodItem[] foods = dish.GetComponentsInChildren<FoodItem>(true);
                s.Require(foods.Length > 0, path + " holds no food");
                foreach (FoodItem food in foods)
                {
                    GameObject held = food.gameObject;
                    Rigidbody body = held.GetComponent<Rigidbody>();
                    s.Require(held.GetComponent<InputDispatcher>() != null && held.GetComponent<Collider>() != null,
                              path + ": the food cannot be grabbed");
                    s.Require(body != null && !body.isKinematic, path + ": the food cannot be dragged by its body");
                    s.Require(ServingParts.Animations(held) >= 1, path + ": the food has no sprite to hide or play");
                    Vector3 at = held.transform.position;
                    s.Require(at.y > top.max.y && at.z > top.min.z && at.z < top.max.z && at.x > top.min.x && at.x < top.max.x,
                              path + ": the food does not stand above the table");
                    if (held.name.Contains(GameNames.Dishes.CookieBox))
                        s.Require(ServingParts.Frames(held, 0) >= DishPrefabs.CookieKinds,
                                  path + ": the box's sprites need a frame per cookie kind");
                }
            }
        }
        ServingParts.RequireClips(s, player, Sounds);
    }
}
