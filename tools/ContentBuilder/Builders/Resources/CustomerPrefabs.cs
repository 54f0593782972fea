using HalvoEngine;

// The customers' kit parts, a prefab per animal and form: a standing and a seated customer (a body
// sprite, the order bubble with its icon, a dispatcher box on the root so a press reaches it), and the
// eating game's character (a body and a mouth).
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
            GameObject eating = s.Prefab(GameNames.Resources.EatingCharacterPrefix + animals[i] +
                                         GameNames.Resources.EatingCharacterSuffix, animals[i]);
            s.AtlasSprite(eating, GameNames.Children.Body, FirstAnimalCell + i, Vector3.zero, new Vector2(3.0f, 3.0f), false);
            s.AtlasSprite(eating, GameNames.Children.Mouth, BubbleCell + 1, new Vector3(0.0f, -0.6f, -0.1f),
                          new Vector2(0.8f, 0.4f), false);
        }
    }

    static void Customer(SceneBuild s, string path, string animal, int cell, float seatDrop)
    {
        GameObject root = s.Prefab(path, animal);
        s.Add<BoxCollider>(root).size = new Vector3(2.0f, 3.0f, 0.2f);
        s.Add<InputDispatcher>(root);
        s.AtlasSprite(root, GameNames.Children.Body, cell, new Vector3(0.0f, seatDrop, 0.0f), new Vector2(2.0f, 3.0f), false);
        GameObject bubble = s.AtlasSprite(root, GameNames.Children.OrderBubble, BubbleCell, new Vector3(1.2f, 1.8f, -0.1f),
                                          new Vector2(1.2f, 1.2f), false);
        s.AtlasSprite(bubble, GameNames.Children.Icon, BubbleCell + 2, new Vector3(0.0f, 0.0f, -0.1f), new Vector2(0.8f, 0.8f),
                      false);
    }
}
