// The literal names of the pizza and the cookie box, shared by their scripts, their builders and their
// cases (the scene, stop-point, cookie, tray and spread-area names they share with others are in GameNames).
public static class GameNamesPizza
{
    // Children and objects the two games find by name.
    public static class Children
    {
        // The spreading tool's tip, where its blobs go down.
        public const string Tip = "Tip";
        // The pizza scene's parts: the pizza, the character holding the tool, the tool, the helper, the
        // bowls and the ingredients (named the prefix and a number from 1).
        public const string Pizza = "Pizza";
        public const string Character = "Character";
        public const string Spreader = "Spreader";
        public const string Helper = "Helper";
        public const string BowlPrefix = "Bowl";
        public const string IngredientPrefix = "Ingredient";
        // The cookie box: the box and its small cookies (named the prefix and their id).
        public const string Box = "Box";
        public const string BoxCookiePrefix = "BoxCookie";
    }

    // The blob's frame animation, whose frames a new blob picks from.
    public const string BlobAnimation = "Blob";
    // The pizza's animation played when the spread is finished.
    public const string SpreadDoneAnimation = "Spread";

    // Resource paths of the prefabs the two games spawn.
    public static class Resources
    {
        public const string Blob = "Pizza/Blob";
        public const string PlaceEffect = "Pizza/PlaceEffect";
        public const string CookieEffect = "CookieBox/Effect";
    }

    // Completion messages the cookie box's tweens send.
    public static class Messages
    {
        public const string FinishGame = "FinishGame";
        public const string EnableColliders = "EnableColliders";
        public const string OnArrivedInBox = "OnArrivedInBox";
    }

    // Log texts of the two games.
    public static class Logs
    {
        public const string CookiePairs = "CookieBoxGameController: the scene needs at least three pairs of cookies and trays, ";
        public const string CookiePairsCounts = " cookies and ";
        public const string CookiePairsEnd = " trays given; no turn is presented";
        public const string CookieState = "CookieBoxGameController: state ";
        public const string PizzaState = "PizzaGameController: state ";
    }

    // The tween engine's argument names the two games use.
    public static class Tween
    {
        public const string Position = "position";
        public const string Scale = "scale";
        public const string Duration = "duration";
        public const string Easing = "easing";
        public const string OnEnd = "onend";
        public const string OnEndTarget = "onendtarget";
    }
}
