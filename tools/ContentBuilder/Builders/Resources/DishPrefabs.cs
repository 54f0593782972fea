using HalvoEngine;

// The serving scene's dishes, a prefab per dish name under its prefix: a root named like the dish holding
// the food (a sprite on the dish's own cell with a collider and a rigid body that stays put until the game
// moves it), and the two holders the dishes sit in.
[ContentResources]
public sealed class DishPrefabs : ContentBuilder
{
    // The dishes' cells: the ten dishes of their own, then the cooking game's three.
    static readonly int[] DishCells = { 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 41, 42, 43 };
    public const int HolderACell = 44;
    public const int HolderBCell = 45;

    // The cell of a game type's own dish (the first ten cells follow GameNames.Dishes.OwnGameTypes).
    public static int DishCell(int gameType)
    {
        int index = System.Array.IndexOf(GameNames.Dishes.OwnGameTypes, gameType);
        return DishCells[index >= 0 ? index : System.Array.IndexOf(GameNames.Dishes.OwnGameTypes, 7)];
    }

    public override void Build(SceneBuild s)
    {
        int cell = 0;
        foreach (int gameType in GameNames.Dishes.OwnGameTypes)
        {
            string name = GameNames.Dishes.Name(gameType);
            Dish(s, GameNames.Resources.DishPrefix + name, name, DishCells[cell++]);
        }
        foreach (string name in GameNames.Dishes.Cooked)
            Dish(s, GameNames.Resources.CookedDishPrefix + name, name, DishCells[cell++]);
        Holder(s, GameNames.Dishes.HolderA, HolderACell, new Vector2(3.0f, 1.0f));
        Holder(s, GameNames.Dishes.HolderB, HolderBCell, new Vector2(3.5f, 1.2f));
    }

    static void Dish(SceneBuild s, string path, string name, int cell)
    {
        GameObject root = s.Prefab(path, name);
        GameObject food = s.AtlasSprite(root, name + GameNames.Children.FoodSuffix, cell, new Vector3(0.0f, 0.6f, -0.1f),
                                        new Vector2(1.5f, 1.5f), true);
        Rigidbody body = s.Add<Rigidbody>(food);
        body.useGravity = false;
        body.isKinematic = true;
    }

    static void Holder(SceneBuild s, string name, int cell, Vector2 size)
    {
        GameObject root = s.Prefab(GameNames.Resources.HolderPrefix + name, name);
        s.AtlasSprite(root, GameNames.Children.Body, cell, Vector3.zero, size, false);
    }
}
