// The literal names of the step-by-step placement game, shared by its scripts, the scene's builder, its
// cases and its drive.
public static class GameNamesPlacement
{
    public static class Objects
    {
        // What the clearing tool rubs away: drifting objects of this name, all children of one holder.
        public const string Cleared = "Crumb";
        public const string ClearedHolder = "Crumbs";
        // The character that holds the tool; the holder's notifier tells it when the last crumb is gone.
        public const string ToolCharacter = GameNamesFalling.SceneScripts.NotifierReceiver;
        public const string Tool = "Cloth";
        public const string Target = "Plate";
        public const string Piece = "Cake";
        public const string Slots = "Slots";
        public const string Helper = "Helper";
        public const string Celebration = "Celebration";
    }

    // A slot's name is this prefix and the name of the item it takes.
    public const string SlotPrefix = "Slot";
    // Slots whose name holds this stay hidden when the player came from floor page 2.
    public const string PageTwoMarker = "Extra";
    // The two items that sound their own way.
    public const string FirstSpecialItem = "Cherry";
    public const string SecondSpecialItem = "Candle";
    // The scene's items; the two marked ones are those floor page 2 leaves out.
    public static readonly string[] Items = { FirstSpecialItem, SecondSpecialItem, "Berry", "Leaf", "ExtraPear", "ExtraPlum" };
    // The hidden copies the items leave in their slots, named this and the item's name.
    public const string CopyPrefix = "Copy";
    public const string Templates = "Templates";
    public const string CookPrefix = "Cook";

    public static class Messages
    {
        public const string LeaveScene = "LeaveScene";
    }

    public static class Logs
    {
        public const string Step = "PlacementStepController: step ";
        public const string NoPart = "PlacementStepController: the scene has no ";
    }
}
