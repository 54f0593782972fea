// The literal names of the deliver-and-stir game, shared by its scripts, the scene's builder, its cases and
// its drive.
public static class GameNamesDeliverStir
{
    // Objects of the scene the scripts find by name and the builder, cases and drive look up.
    public static class Objects
    {
        public const string DeliveryCamera = "DeliveryCamera";
        public const string StirCamera = "StirCamera";
        public const string Director = "DeliverStir";
        public const string Delivery = "Delivery";
        public const string Tools = "Tools";
        public const string Celebration = "Celebration";
        // Where the reacting character and the mover stop on their way in.
        public const string ReactorStop = "ReactorStop";
        public const string MoverStop = "MoverStop";
        public const string Arrival = "Arrival";
        public const string Mover = "Mover";
        public const string Reactor = "Reactor";
        // The object the delivery leaves behind.
        public const string Delivered = "Delivered";
        public const string Pot = "StirPot";
        public const string GrowObject = "PotContents";
        // Whose renderer bounds confine the floating and drifting pieces.
        public const string PieceArea = "PieceArea";
        public const string FloatingPrefix = "Floating";
        public const string DriftingPrefix = "Drifting";
        public const string DriftHolderPrefix = "DriftHolder";
        public const string FirstCharacter = "FirstStirrer";
        public const string SecondCharacter = "SecondStirrer";
        public const string FirstTool = "FirstTool";
        public const string SecondTool = "SecondTool";
        // Where the decorations pop out from; the special one plays its second animation when back.
        public const string PopTarget = "PopTarget";
        public const string DecorationPrefix = "Decoration";
        public const string SpecialDecoration = "Decoration0";
    }

    // Resource paths of the game's prefabs.
    public static class Resources
    {
        public const string Delivered = "DeliverStir/Delivered";
    }

    // The reacting character's default legacy clip.
    public static class Clips
    {
        public const string Reaction = "ArrivalReaction";
    }

    // Messages reached by name beyond the shared ones of GameNames.Messages.
    public static class Messages
    {
        public const string MarkFinished = "MarkFinished";
        public const string StirStep = "StirStep";
        public const string OnPoppedBack = "OnPoppedBack";
        public const string PopOut = "PopOut";
    }

    // Log texts of the game.
    public static class Logs
    {
        public const string DirectorStep = "DeliverAndStirDirector: step ";
        public const string DeliveryStep = "DeliverySequencer: step ";
        public const string ToolStep = "ToolSequencer: step ";
        public const string PointedAngle = "SpinningStirTool: pointed from ";
        public const string SpunAngle = "SpinningStirTool: spun to ";
        public const string Growth = "SpinningStirTool: grow";
    }
}
