using HalvoEngine;

// The serving scene's dishes, a prefab per dish name under its prefix: a root named like the dish holding
// the food (a sprite on the dish's own cell with a collider, a rigid body, a dispatcher and the food
// script), and the two holders the dishes sit in.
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

    // Where the serving scene's dishes and holders stand: on its table (top at y -2.5).
    public static readonly Vector3 DishAt = new Vector3(0.0f, -2.0f, 0.0f);
    public static readonly Vector3 HolderAt = new Vector3(0.0f, -2.35f, 0.0f);
    // The cookie box shows this many cookies, each a frame per cookie kind.
    public const int BoxCookies = 3;
    public const int CookieKinds = 4;
    const int FirstCookieCell = 52;

    // The food falls onto the table under the serving scene's gravity and is dragged by its velocity: a body
    // of its own, upright, with the food script, a dispatcher for the presses and a sprite control (the
    // cookie box's shows the saved cookies, a frame per kind).
    static void Dish(SceneBuild s, string path, string name, int cell)
    {
        GameObject root = s.Prefab(path, name);
        root.transform.localPosition = DishAt;
        bool box = name == GameNames.Dishes.CookieBox;
        AnimationDefinition look = box ? ServingParts.Animation("Cookies", 0, CookieCells())
                                       : ServingParts.Animation("Look", 0, cell);
        GameObject food = ServingParts.Sprite(s, root, name + GameNames.Children.FoodSuffix, cell, new Vector3(0.0f, 0.6f, -0.1f),
                                              new Vector2(1.5f, 1.5f), true, look).gameObject;
        for (int i = 1; box && i < BoxCookies; ++i)
            ServingParts.Sprite(s, food, GameNames.Children.BigCookiePrefix + i, FirstCookieCell, new Vector3(-0.5f + 0.5f * i, 0.0f, -0.05f),
                                new Vector2(0.45f, 0.45f), false, ServingParts.Animation("Cookies", 0, CookieCells()));
        Rigidbody body = s.Add<Rigidbody>(food);
        body.constraints = ServingParts.Upright;
        s.Add<InputDispatcher>(food);
        s.Add<FoodItem>(food);
    }

    static int[] CookieCells()
    {
        int[] cells = new int[CookieKinds];
        for (int i = 0; i < CookieKinds; ++i)
            cells[i] = FirstCookieCell + i;
        return cells;
    }

    static void Holder(SceneBuild s, string name, int cell, Vector2 size)
    {
        GameObject root = s.Prefab(GameNames.Resources.HolderPrefix + name, name);
        root.transform.localPosition = HolderAt;
        s.AtlasSprite(root, GameNames.Children.Body, cell, Vector3.zero, size, false);
    }
}
