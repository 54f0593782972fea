// The literal names of the serving scene and the result overlay's countdown, shared by their scripts,
// their builders and their cases (the dish, holder and child names they share with others are in
// GameNames).
public static class GameNamesServing
{
    // What a food object's name contains when it is eaten layer by layer (it plays its first sprite's
    // animation instead of vanishing).
    public const string LayeredMarker = "Layered";

    // The countdown's clock: minutes, the separator, seconds, each padded to two digits.
    public const string TimeSeparator = ":";
    public const string LeadingDigit = "0";

    // The serving scene's shakers, named the prefix and their kind.
    public const string ShakerPrefix = "Shaker";

    // Log texts of the serving scene and the countdown.
    public static class Logs
    {
        public const string DishPath = "EatingGameController: dish ";
        public const string Step = "EatingGameController: step ";
        public const string MissingResource = "EatingGameController: no resource at \"";
        public const string MissingResourceEnd = "\", skipped; leaving for the floor";
        public const string MissingHolder = "EatingGameController: no holder prefab for the dish ";
        public const string FoodOnTable = "FoodItem: the food landed on the table";
    }
}
