using System.Collections.Generic;
using HalvoEngine;

// The two-stage kitchen: the slicing stage under the scene's main camera (the blade and the button at home,
// the stage that brings the three item prefabs in), the pot stage 20 units to the right under its own camera
// (the pot with its area and pour point, the splash, stream and sparkle, three cooks each holding an item, the
// helper, two bowls and the pieces the stage puts in them), the controller and the sound player. Fails on
// content a flow cannot finish.
[ContentScene(GameNames.GameTypes.MiniKitchen)]
public sealed class MiniKitchenScene : ContentBuilder
{
    public const float PotStageX = 20.0f;
    public const string MusicChild = "Music";
    const int BladeCell = 47;
    const int ButtonCell = 50;
    const int PotCell = 44;
    const int BowlCell = 45;
    const int FirstPieceCell = 56;
    const int FirstDecalCell = 59;
    const int FirstCookCell = 32;
    const int HelperCell = 35;
    const int IngredientCell = 41;
    const int SpoonCell = 42;
    const int LastIngredientCell = 43;
    const int SplashCell = 49;
    // The pouring items' animations: pouring, then the poured look, which outlasts the drop's fall.
    const float PourRate = 8.0f;
    const int PouringFrames = 4;
    const int PouredFrames = 8;
    public static readonly int[] PieceKinds = { 1, 1, 1, 2, 2, 2 };
    public static readonly int[] BowlKeys = { 1, 2 };
    static readonly int[] Sounds = { 0, 1, 3, 4, 13, 14, 15, 16, 17, 18, 20, 21, 44, 86 };
    public static readonly Vector3 BladeHome = new Vector3(-2.6f, 3.6f, -1.5f);
    public static readonly Vector3 ButtonHome = new Vector3(2.6f, -2.8f, -2.0f);
    public static readonly Vector3 PotAt = new Vector3(PotStageX, -1.2f, -0.5f);
    public static readonly Vector2 PotSize = new Vector2(3.0f, 2.0f);

    // A frame-animated sprite control on the object, one animation per cell list at the rate, each ending as
    // given (the last given end serves the rest); the first cell is its still. Its mesh is built when it wakes.
    public static CompositeSpriteControl SpriteOn(SceneBuild s, GameObject holder, Vector2 size, float rate, int[][] animations,
                                                  params AnimationEndAction[] ends)
    {
        if (holder.GetComponent<MeshFilter>() == null)
            s.Add<MeshFilter>(holder);
        if (holder.GetComponent<MeshRenderer>() == null)
            s.Add<MeshRenderer>(holder).sharedMaterial = ContentAssets.AtlasMaterial;
        CompositeSpriteControl sprite = s.Add<CompositeSpriteControl>(holder);
        var definitions = new AnimationDefinition[animations.Length];
        for (int a = 0; a < animations.Length; ++a)
        {
            var definition = new AnimationDefinition("Animation" + a);
            definition.frameRate = rate;
            definition.endAction = ends.Length == 0 ? AnimationEndAction.KeepLastFrame : ends[a < ends.Length ? a : ends.Length - 1];
            definition.texturePaths = new string[animations[a].Length];
            definition.frameRecords = new SpriteFrameRecord[animations[a].Length];
            for (int i = 0; i < animations[a].Length; ++i)
            {
                definition.texturePaths[i] = definition.name + "/" + i;
                definition.frameRecords[i] = SceneBuild.Frame(animations[a][i]);
            }
            definitions[a] = definition;
        }
        sprite.definitions = definitions;
        sprite.staticFrameRecord = SceneBuild.Frame(animations[0][0]);
        sprite.width = size.x;
        sprite.height = size.y;
        return sprite;
    }

    static GameObject Prefab(SceneBuild s, string path)
    {
        GameObject prefab;
        if (!ContentAssets.Prefabs.TryGetValue(path, out prefab))
            throw new ContentBuildException(s.Name + ": no prefab " + path);
        return prefab;
    }

    // A cook: a sprite with the character animator's three clips; awake from the start, so an item taken from
    // its hand before the stage wakes it finds it ready to react.
    static GameObject Cook(SceneBuild s, GameObject parent, string name, int cell, Vector3 at)
    {
        GameObject cook = s.AtlasSprite(parent, name, cell, at, new Vector2(1.4f, 1.4f), false);
        s.Clips(cook, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 1.0f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 1.0f));
        s.Add<CharacterAnimator>(cook);
        return cook;
    }

    // A pouring item in the cook's hand: its pouring animation leads to the poured one by the sprite's own
    // end action and default animation.
    static GameObject PouringItem(SceneBuild s, GameObject cook, string name, int cell)
    {
        GameObject item = s.Child(cook, name, new Vector3(-0.7f, -0.4f, -0.5f));
        CompositeSpriteControl sprite = SpriteOn(s, item, new Vector2(0.9f, 1.1f), PourRate,
                                                 new[] { SceneBuild.Run(cell, PouringFrames), SceneBuild.Run(cell, PouredFrames) },
                                                 AnimationEndAction.PlayDefaultAnimation, AnimationEndAction.KeepLastFrame);
        sprite.initialAnimation = 1;
        s.Pressable(item, new Vector2(0.9f, 1.1f));
        s.Child(item, GameNamesKitchen.Children.Spout, new Vector3(-0.4f, 0.5f, 0.0f));
        return item;
    }

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.41f, 0.6f, 1.0f));
        // The title and label go behind the stages.
        foreach (string behind in new[] { GameNames.Children.Title, GameNames.Children.Label })
        {
            Transform part = root.transform.Find(behind);
            part.localPosition = new Vector3(part.localPosition.x, part.localPosition.y, 1.0f);
        }
        FloorMenuParts.AnimationTimer(s);

        // The slicing stage's camera is the skeleton's; the pot stage's waits off, 20 units to the right.
        GameObject first = s.Holder.transform.Find(GameNames.Children.Camera).gameObject;
        s.Add<AudioListener>(first);
        Camera potView = s.MainCamera(new Color(0.45f, 0.5f, 0.62f, 1.0f));
        GameObject second = potView.gameObject;
        second.name = GameNamesKitchen.Objects.SecondStageCamera;
        second.transform.localPosition = new Vector3(PotStageX, 0.0f, -10.0f);
        potView.enabled = false;
        s.Add<AudioListener>(second).enabled = false;

        GameObject kitchen = s.Child(root, GameNamesKitchen.Objects.Controller, Vector3.zero);
        TwoStageController controller = s.Add<TwoStageController>(kitchen);
        controller.firstStageCamera = first;
        controller.secondStageCamera = second;

        BuildSlicing(s, root);
        BuildPot(s, root);

        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        GameObject music = s.Child(sounds, MusicChild, Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(sounds);
        var clips = new AudioClip[Sounds.Length];
        for (int i = 0; i < Sounds.Length; ++i)
            clips[i] = SceneBuild.Effect(Sounds[i]);
        player.clips = clips;
    }

    static void BuildSlicing(SceneBuild s, GameObject root)
    {
        GameObject holder = s.Child(root, GameNamesKitchen.Objects.SlicingStage, Vector3.zero);
        s.ParticlesOn(holder);
        s.Add<ParticleSoundEmitter>(holder);
        SlicingStage stage = s.Add<SlicingStage>(holder);
        stage.enabled = false;
        stage.firstItem = Prefab(s, GameNamesKitchen.Resources.FirstItem);
        stage.secondItem = Prefab(s, GameNamesKitchen.Resources.SecondItem);
        stage.thirdItem = Prefab(s, GameNamesKitchen.Resources.ThirdItem);
        foreach (GameObject item in new[] { stage.firstItem, stage.secondItem, stage.thirdItem })
            if (item == null)
                throw new ContentBuildException(s.Name + ": the slicing stage lacks an item");
        if (stage.thirdItem.GetComponent<ItemPreparation>() == null)
            throw new ContentBuildException(s.Name + ": the third item has nothing to prepare it, the stage would wait for ever");

        GameObject blade = s.AtlasSprite(holder, GameNamesKitchen.Objects.Blade, BladeCell, BladeHome, new Vector2(0.8f, 1.4f), false);
        s.Add<SlicerBlade>(blade);
        GameObject button = s.AtlasSprite(holder, GameNamesKitchen.Objects.Button, ButtonCell, ButtonHome, new Vector2(1.0f, 1.0f), true);
        s.Add<InputDispatcher>(button);
        s.Clips(button, s.EventClip(GameNamesKitchen.Clips.ButtonPress, 0.25f));
        s.Add<SlicerButton>(button);
    }

    static void BuildPot(SceneBuild s, GameObject root)
    {
        GameObject holder = s.Child(root, GameNamesKitchen.Objects.PotStage, new Vector3(PotStageX, 0.0f, 0.0f));
        s.ParticlesOn(holder);
        s.Add<ParticleSoundEmitter>(holder);
        PotStage stage = s.Add<PotStage>(holder);
        stage.enabled = false;

        GameObject pot = s.AtlasSprite(root, GameNamesKitchen.Objects.Pot, PotCell, PotAt, PotSize, true);
        s.Add<AudioSource>(pot).playOnAwake = false;
        s.Child(pot, GameNamesKitchen.Children.PotArea, new Vector3(0.0f, 0.0f, -0.3f));
        s.Child(pot, GameNamesKitchen.Children.PourPoint, new Vector3(0.0f, 1.4f, -0.6f));
        s.Add<CookingPot>(pot).loopClip = SceneBuild.Effect(20);

        GameObject splash = s.Child(root, GameNamesKitchen.Objects.Splash, PotAt + new Vector3(0.0f, 0.7f, -0.8f));
        SpriteOn(s, splash, new Vector2(1.6f, 0.8f), 12.0f, new[] { SceneBuild.Run(SplashCell, 4), SceneBuild.Run(SplashCell, 2), SceneBuild.Run(SplashCell, 6) });
        s.Add<SplashEffect>(splash);
        GameObject stream = s.Child(root, GameNamesKitchen.Objects.Stream, PotAt + new Vector3(0.0f, 1.2f, -0.9f));
        s.ParticlesOn(stream);
        s.Add<ParticleSwitch>(stream);
        GameObject sparkle = s.Child(root, GameNamesKitchen.Objects.Sparkle, PotAt + new Vector3(0.0f, 0.8f, -0.9f));
        s.ParticlesOn(sparkle);
        s.Add<SparkleBurst>(sparkle);

        GameObject drop = Prefab(s, GameNamesKitchen.Resources.Drop);
        GameObject firstCook = Cook(s, root, GameNamesKitchen.Objects.FirstCharacter, FirstCookCell, new Vector3(PotStageX - 2.4f, 3.0f, -1.0f));
        PouringItem(s, firstCook, GameNamesKitchen.Objects.Ingredient, IngredientCell).AddComponent<DropIngredient>().dropPrefab = drop;
        GameObject secondCook = Cook(s, root, GameNamesKitchen.Objects.SecondCharacter, FirstCookCell + 1, new Vector3(PotStageX + 2.4f, 3.0f, -1.0f));
        GameObject spoon = s.AtlasSprite(secondCook, GameNamesKitchen.Objects.Spoon, SpoonCell, new Vector3(-0.7f, -0.4f, -0.5f),
                                         new Vector2(0.5f, 1.4f), true);
        s.Add<InputDispatcher>(spoon);
        s.Add<PotStirringTool>(spoon);
        GameObject thirdCook = Cook(s, root, GameNamesKitchen.Objects.ThirdCharacter, FirstCookCell + 2, new Vector3(PotStageX, 3.6f, -1.0f));
        PouringItem(s, thirdCook, GameNamesKitchen.Objects.LastIngredient, LastIngredientCell).AddComponent<DropIngredientCopy>().dropPrefab = drop;
        stage.firstCharacter = firstCook;
        stage.secondCharacter = secondCook;
        stage.thirdCharacter = thirdCook;

        GameObject helper = s.AtlasSprite(root, GameNamesKitchen.Objects.Helper, HelperCell, new Vector3(PotStageX - 3.0f, -3.6f, -1.0f),
                                          new Vector2(1.2f, 1.2f), false);
        s.Clips(helper, s.EventClip(GameNamesFoundations.Clips.FirstClip, 1.0f), s.EventClip(GameNamesFoundations.Clips.SecondClip, 1.0f));
        s.Add<TwoClipAnimator>(helper);

        var bowls = new List<DragContainer>();
        for (int b = 0; b < BowlKeys.Length; ++b)
        {
            GameObject bowl = s.AtlasSprite(root, GameNamesKitchen.Objects.BowlPrefix + (b + 1), BowlCell,
                                            new Vector3(PotStageX - 1.6f + 3.2f * b, -3.8f, -2.0f), new Vector2(1.4f, 0.9f), true);
            s.Add<InputDispatcher>(bowl);
            s.Add<AudioSource>(bowl).playOnAwake = false;
            GameObject area = s.Child(bowl, GameNamesFoundations.Children.DropArea, new Vector3(0.0f, 0.1f, 0.6f));
            s.Add<BoxCollider>(area).size = new Vector3(0.8f, 0.3f, 0.1f);
            DragContainer container = s.Add<DragContainer>(bowl);
            container.key = BowlKeys[b];
            s.Add<PouringBowl>(bowl).pourClip = SceneBuild.Effect(4);
            bowls.Add(container);
        }
        for (int i = 0; i < PieceKinds.Length; ++i)
        {
            GameObject piece = s.Child(root, GameNamesKitchen.Objects.PiecePrefix + (i + 1), new Vector3(PotStageX - 3.0f + 1.2f * i, 4.6f, -1.2f));
            SpriteOn(s, piece, new Vector2(0.45f, 0.45f), 8.0f, new[] { SceneBuild.Run(FirstPieceCell + PieceKinds[i], 4) });
            s.Add<BoxCollider>(piece).size = new Vector3(0.45f, 0.45f, 0.2f);
            s.Add<PotPiece>(piece).kind = PieceKinds[i];
            for (int d = 0; d < 2; ++d)
            {
                GameObject decal = s.Child(piece, GameNamesKitchen.Objects.DecalPrefix + (d + 1), new Vector3(-0.1f + 0.2f * d, 0.05f, -0.05f));
                SpriteOn(s, decal, new Vector2(0.15f, 0.15f), 8.0f, new[] { new[] { FirstDecalCell }, new[] { FirstDecalCell + 3 } });
                s.Add<SpotDecal>(decal);
            }
        }
        Check(s, root, bowls);
    }

    // The pot stage can finish: every piece has a bowl of its kind, the pot its two children and a collider,
    // each pouring item its spout and its animation chain (the first ends into the second, which outlasts the
    // drop's fall, so the drop lands while the item is still there).
    static void Check(SceneBuild s, GameObject root, List<DragContainer> bowls)
    {
        foreach (PotPiece piece in root.GetComponentsInChildren<PotPiece>(true))
        {
            bool found = false;
            foreach (DragContainer bowl in bowls)
                found |= bowl.key == piece.kind;
            if (!found)
                throw new ContentBuildException(s.Name + ": no bowl for the piece " + piece.name + " of kind " + piece.kind);
            if (piece.GetComponentsInChildren<SpotDecal>(true).Length == 0)
                throw new ContentBuildException(s.Name + ": the piece " + piece.name + " has no decal to reveal");
        }
        foreach (DragContainer bowl in bowls)
            if (bowl.transform.FindChild(GameNamesFoundations.Children.DropArea) == null || bowl.GetComponent<PouringBowl>() == null)
                throw new ContentBuildException(s.Name + ": the bowl " + bowl.name + " lacks its drop area or its pouring");
        CookingPot[] pots = root.GetComponentsInChildren<CookingPot>(true);
        if (pots.Length != 1 || pots[0].transform.FindChild(GameNamesKitchen.Children.PotArea) == null ||
            pots[0].transform.FindChild(GameNamesKitchen.Children.PourPoint) == null || pots[0].GetComponent<Collider>() == null)
            throw new ContentBuildException(s.Name + ": the stage needs one pot with its area, pour point and collider");
        var items = new List<MonoBehaviour>();
        items.AddRange(root.GetComponentsInChildren<DropIngredient>(true));
        items.AddRange(root.GetComponentsInChildren<DropIngredientCopy>(true));
        if (items.Count != 2 || root.GetComponentsInChildren<PotStirringTool>(true).Length != 1 ||
            root.GetComponentsInChildren<TwoClipAnimator>(true).Length != 1 || root.GetComponentsInChildren<SplashEffect>(true).Length != 1)
            throw new ContentBuildException(s.Name + ": the stage needs one of each hand-held item, a helper and a splash");
        foreach (MonoBehaviour item in items)
        {
            if (item.transform.FindChild(GameNamesKitchen.Children.Spout) == null || item.GetComponent<Collider>() == null)
                throw new ContentBuildException(s.Name + ": the item " + item.name + " lacks its spout or its collider");
            CompositeSpriteControl sprite = item.GetComponent<CompositeSpriteControl>();
            AnimationDefinition[] chain = sprite != null ? sprite.definitions : null;
            if (chain == null || chain.Length < 2 || chain[0].endAction != AnimationEndAction.PlayDefaultAnimation ||
                sprite.initialAnimation != 1 || chain[0].repeatCount != 0 || chain[1].repeatCount != 0 ||
                chain[1].endAction != AnimationEndAction.KeepLastFrame ||
                chain[1].frameRecords.Length / chain[1].frameRate <= DropIngredient.DropSeconds)
                throw new ContentBuildException(s.Name + ": the item " + item.name + "'s pouring animation does not lead to a poured one" +
                                                " that outlasts the drop's fall");
        }
    }
}
