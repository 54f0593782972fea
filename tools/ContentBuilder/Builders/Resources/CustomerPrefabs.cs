using HalvoEngine;

// The customers' kit parts, a prefab per animal and form: a standing and a seated customer (a body
// sprite, the order bubble with its icon, a dispatcher box on the root so a press reaches it), and the
// eating game's character (its sound source, a face and eyes).
[ContentResources]
public sealed class CustomerPrefabs : ContentBuilder
{
    // The animals' cells follow the scenes' in the atlas.
    public const int FirstAnimalCell = 32;
    public const int BubbleCell = 48;

    public override void Build(SceneBuild s)
    {
        string[] animals = GameNames.Animals.Members;
        for (int i = 0; i < animals.Length; ++i)
        {
            Customer(s, GameNames.Resources.StandingCustomer(animals[i]), animals[i], FirstAnimalCell + i, 0.0f);
            Customer(s, GameNames.Resources.SeatedCustomer(animals[i]), animals[i], FirstAnimalCell + i, -0.5f);
            EatingCharacter(s, animals[i], FirstAnimalCell + i);
        }
    }

    // The serving scene's animal, sitting above the table: a face (chewing, satisfied, mouth open) and eyes
    // (blink, satisfied) driven by sprite controls, its voice and its three clips.
    static void EatingCharacter(SceneBuild s, string animal, int cell)
    {
        GameObject eating = s.Prefab(GameNames.Resources.EatingCharacterPrefix + animal + GameNames.Resources.EatingCharacterSuffix,
                                     animal);
        eating.transform.localPosition = new Vector3(0.0f, 1.0f, 0.0f);
        s.Add<AudioSource>(eating).playOnAwake = false;
        int eyesCell = BubbleCell + 1;
        CompositeSpriteControl face = ServingParts.Sprite(s, eating, GameNames.Children.Face, cell, Vector3.zero, new Vector2(3.0f, 3.0f),
                                                          false, ServingParts.Animation("Chew", -1, cell, BubbleCell, cell, BubbleCell),
                                                          ServingParts.Animation("Satisfied", 0, BubbleCell + 2, cell),
                                                          ServingParts.Animation("Open", 0, BubbleCell, BubbleCell));
        CompositeSpriteControl eyes = ServingParts.Sprite(s, eating, GameNames.Children.Eyes, eyesCell, new Vector3(0.0f, 0.5f, -0.1f),
                                                          new Vector2(1.2f, 0.4f), false,
                                                          ServingParts.Animation("Blink", 0, BubbleCell, eyesCell, eyesCell),
                                                          ServingParts.Animation("Satisfied", 0, BubbleCell + 2, eyesCell));
        EatingCharacter character = s.Add<EatingCharacter>(eating);
        character.face = face.gameObject;
        character.eyes = eyes.gameObject;
        character.chewClip = HalvoContentAuthoring.MakeClip(animal + "Chew", "noise", 180.0f, 0.5f);
        character.doneClip = HalvoContentAuthoring.MakeClip(animal + "Done", "chirp", 660.0f, 0.3f);
        character.openClip = HalvoContentAuthoring.MakeClip(animal + "Open", "sine", 440.0f, 0.2f);
    }

    // A customer's feet are below its middle and a little behind the floor's plane, so customers stand in
    // front of the floor's titles; the seat anchor is where its seat is in the seated form.
    static readonly Vector3 Anchor = new Vector3(0.0f, -0.9f, 0.5f);
    static readonly Vector3 SeatAnchor = new Vector3(0.0f, -0.6f, 0.0f);
    static readonly Vector3 BubbleMarker = new Vector3(0.7f, 1.0f, -0.1f);
    static readonly Vector2 Size = new Vector2(1.2f, 1.8f);

    static void Customer(SceneBuild s, string path, string animal, int cell, float seatDrop)
    {
        GameObject root = s.Prefab(path, animal);
        s.Add<BoxCollider>(root).size = new Vector3(Size.x, Size.y, 0.2f);
        s.Add<InputDispatcher>(root);
        s.Add<AudioSource>(root).playOnAwake = false;
        GastrovellClientBehaviour customer = s.Add<GastrovellClientBehaviour>(root);
        s.Set(customer, "seatedSound", HalvoContentAuthoring.MakeClip("Seated", "chirp", 500.0f, 0.15f));
        s.Set(customer, "arrivalSound", HalvoContentAuthoring.MakeClip("Arrived", "sine", 560.0f, 0.15f));
        s.AtlasSprite(root, GameNames.Children.Body, cell, new Vector3(0.0f, seatDrop, 0.0f), Size, false);
        s.Child(root, GameNamesFoundations.Children.Anchor, Anchor);
        s.Child(root, GameNamesFoundations.Children.SeatAnchor, SeatAnchor + new Vector3(0.0f, seatDrop, 0.0f));
        s.Child(root, GameNamesFloorCore.Children.BubbleMarker, BubbleMarker);
        // The pose: a face that turns to the bubble's eyes cell and back when the customer reacts.
        GameObject pose = s.Child(root, GameNamesFloorCore.Children.PoseHolder, new Vector3(0.0f, seatDrop + 0.5f, -0.05f));
        FloorCoreParts.StillSprite(s, pose, "Face", Vector3.zero, new Vector2(0.6f, 0.3f), GameNamesFloorCore.Animations.Pose,
                                   BubbleCell + 1);
        GameObject bubble = s.AtlasSprite(root, GameNames.Children.OrderBubble, BubbleCell, BubbleMarker, new Vector2(0.8f, 0.8f), true);
        s.Add<InputDispatcher>(bubble);
        s.Add<OrderBubble>(bubble);
        // The icon: one still per game type, on its mini-game's title cell.
        string[] games = GameNames.GameTypes.Members;
        var cells = new int[games.Length][];
        for (int i = 0; i < games.Length; ++i)
            cells[i] = new[] { ContentAssets.SceneCell(GameNames.Scenes.IndexOf(games[i])) };
        FloorCoreParts.StillSprite(s, bubble, GameNames.Children.Icon, new Vector3(0.0f, 0.0f, -0.05f), new Vector2(0.6f, 0.6f),
                                   games, cells);
    }
}
