using HalvoEngine;

// The pizza: the scene's root is the pizza (its 4 x 4 collider takes the ingredients, its sprite shows the
// finished spread, the controller, the celebration's emitter) with the camera and the 3.6 x 3.6 inner area
// as children; the character at the bottom right holds the spreading tool, the helper waits at the top
// left, two bowls at the bottom left take four ingredients, and the sound player has every sound the game
// asks for. Fails on an inner area a tool cannot fill.
[ContentScene(GameNames.GameTypes.MiniPizza)]
public sealed class MiniPizzaScene : ContentBuilder
{
    const int SpreadAreaCell = 59;
    const int PizzaCell = 22;
    const int ToolCell = 47;
    const int CharacterCell = 32;
    const int HelperCell = 33;
    const int BowlCell = 44;
    const int FirstIngredientCell = 56;
    public const string MusicChild = "Music";
    public const float PizzaSize = 4.0f;
    public const float AreaSize = 3.6f;
    public const int Ingredients = 4;
    public static readonly int[] IngredientKinds = { 1, 1, 2, 2 };
    // The bowls and their ingredients lie nearer the camera than the characters (z -1), so a press on an
    // ingredient held over a character still takes the ingredient.
    public static readonly Vector3[] BowlPositions = { new Vector3(-2.6f, -3.0f, -1.2f), new Vector3(-1.0f, -3.4f, -1.2f) };
    const float IngredientZ = -1.5f;
    static readonly int[] Sounds = { 0, 1, 2, 3, 4, 5, 15 };

    // The spreading tool fills only after 151 blobs 0.2 apart inside the pizza: a smaller square area, or one
    // reaching past the pizza, would never fill; the blobs are tested against its collider.
    internal static void CheckInnerArea(SceneBuild s, GameObject area, float areaSize, float pizzaSize)
    {
        int side = (int)(areaSize / PizzaDragItem.BlobSpacing) + 1;
        int grid = side * side;
        if (grid <= PizzaDragItem.FullAbove || areaSize > pizzaSize)
            throw new ContentBuildException(s.Name + ": the inner area holds " + grid + " blobs " + PizzaDragItem.BlobSpacing +
                                            " apart, the tool needs " + (PizzaDragItem.FullAbove + 1) + " inside the pizza");
        if (area.GetComponent<BoxCollider>() == null)
            throw new ContentBuildException(s.Name + ": the inner area has no collider");
    }

    // A sprite control showing the atlas cells as the frames of its one animation, the first its still.
    public static CompositeSpriteControl StillSprite(SceneBuild s, GameObject holder, Vector2 size, string animation,
                                                     params int[] cells)
    {
        s.Add<MeshFilter>(holder);
        s.Add<MeshRenderer>(holder).sharedMaterial = ContentAssets.AtlasMaterial;
        CompositeSpriteControl sprite = s.Add<CompositeSpriteControl>(holder);
        var definition = new AnimationDefinition(animation);
        definition.frameRate = 8.0f;
        definition.texturePaths = new string[cells.Length];
        definition.frameRecords = new SpriteFrameRecord[cells.Length];
        for (int i = 0; i < cells.Length; ++i)
        {
            definition.texturePaths[i] = animation + "/" + i;
            definition.frameRecords[i] = SceneBuild.Frame(cells[i]);
        }
        sprite.definitions = new[] { definition };
        sprite.staticFrameRecord = SceneBuild.Frame(cells[0]);
        sprite.width = size.x;
        sprite.height = size.y;
        return sprite;
    }

    // The scene's sound player on a "Sounds" child, its music source on the player's first child.
    public static void SoundPlayer(SceneBuild s, GameObject parent, int[] identifiers)
    {
        GameObject sounds = s.Child(parent, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, MusicChild, Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(sounds);
        var clips = new AudioClip[identifiers.Length];
        for (int i = 0; i < identifiers.Length; ++i)
            clips[i] = SceneBuild.Effect(identifiers[i]);
        player.clips = clips;
    }

    static GameObject Prefab(SceneBuild s, string path)
    {
        GameObject prefab;
        if (!ContentAssets.Prefabs.TryGetValue(path, out prefab))
            throw new ContentBuildException(s.Name + ": no prefab " + path);
        return prefab;
    }

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.35f, 0.6f, 1.0f));
        // The camera is the game's own child: the game switches it off when the overlay takes over.
        Transform camera = s.Holder.transform.Find(GameNames.Children.Camera);
        camera.parent = root.transform;
        // The title goes behind the pizza.
        Transform title = root.transform.Find(GameNames.Children.Title);
        title.localPosition = new Vector3(title.localPosition.x, title.localPosition.y, 0.5f);

        s.Add<BoxCollider>(root).size = new Vector3(PizzaSize, PizzaSize, 0.2f);
        StillSprite(s, root, new Vector2(PizzaSize, PizzaSize), GameNamesPizza.SpreadDoneAnimation, PizzaCell, SpreadAreaCell);
        // The pizza's own sprite is the object's renderer: the celebration's particles go undrawn.
        s.ParticlesOn(root, false);
        s.Add<ParticleSoundEmitter>(root);
        s.Add<PizzaBase>(root);
        PizzaGameController controller = s.Add<PizzaGameController>(root);
        controller.placeEffectPrefab = Prefab(s, GameNamesPizza.Resources.PlaceEffect);

        // The spreading tool leaves up to 151 blobs 0.2 apart: the area holds a grid of that many and more.
        // Its collider takes in the pizza's own depth, where the blobs are tested.
        GameObject area = s.AtlasSprite(root, GameNames.Children.SpreadArea, SpreadAreaCell, new Vector3(0.0f, 0.0f, -0.05f),
                                        new Vector2(AreaSize, AreaSize), true);
        CheckInnerArea(s, area, AreaSize, PizzaSize);

        GameObject character = s.AtlasSprite(root, GameNamesPizza.Children.Character, CharacterCell, new Vector3(2.6f, -3.5f, -1.0f),
                                             new Vector2(1.2f, 1.2f), false);
        s.Clips(character, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        s.Add<CharacterAnimator>(character);
        GameObject tool = s.Child(character, GameNamesPizza.Children.Spreader, new Vector3(-0.6f, 0.5f, -1.0f));
        StillSprite(s, tool, new Vector2(0.6f, 0.9f), "Wiggle", ToolCell, ToolCell + 2);
        s.Add<BoxCollider>(tool).size = new Vector3(0.6f, 0.9f, 0.2f);
        s.Add<InputDispatcher>(tool);
        s.Child(tool, GameNamesPizza.Children.Tip, new Vector3(0.0f, -0.35f, 0.0f));
        PizzaDragItem spreader = s.Add<PizzaDragItem>(tool);
        spreader.blobPrefab = Prefab(s, GameNamesPizza.Resources.Blob);

        GameObject helper = s.AtlasSprite(root, GameNamesPizza.Children.Helper, HelperCell, new Vector3(-2.6f, 3.3f, 0.0f),
                                          new Vector2(1.2f, 1.2f), false);
        s.Clips(helper, s.EventClip(GameNamesFoundations.Clips.FirstClip, 1.0f), s.EventClip(GameNamesFoundations.Clips.SecondClip, 1.0f));
        s.Add<TwoClipAnimator>(helper);

        for (int b = 0; b < BowlPositions.Length; ++b)
        {
            GameObject bowl = s.AtlasSprite(root, GameNamesPizza.Children.BowlPrefix + (b + 1), BowlCell, BowlPositions[b],
                                            new Vector2(1.2f, 1.2f), true);
            s.Add<IngredientBowl>(bowl).kind = b + 1;
        }
        if (IngredientKinds.Length != Ingredients)
            throw new ContentBuildException(s.Name + ": " + IngredientKinds.Length + " ingredient kinds for " + Ingredients + " ingredients");
        for (int i = 0; i < IngredientKinds.Length; ++i)
        {
            // The game puts each in its bowl at start.
            GameObject item = s.AtlasSprite(root, GameNamesPizza.Children.IngredientPrefix + (i + 1),
                                            FirstIngredientCell + IngredientKinds[i] - 1, new Vector3(-3.0f + 0.6f * i, 4.5f, IngredientZ),
                                            new Vector2(0.5f, 0.5f), true);
            s.Add<InputDispatcher>(item);
            s.Add<PizzaIngredientBehaviour>(item).kind = IngredientKinds[i];
            bool bowlFound = false;
            foreach (IngredientBowl bowl in root.GetComponentsInChildren<IngredientBowl>(true))
                bowlFound |= bowl.kind == IngredientKinds[i];
            if (!bowlFound)
                throw new ContentBuildException(s.Name + ": no bowl for the ingredient kind " + IngredientKinds[i]);
        }
        SoundPlayer(s, root, Sounds);
    }
}
