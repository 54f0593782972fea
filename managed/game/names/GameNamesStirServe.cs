// The literal names of the stir-and-serve game, shared by its scripts, the scene's builder, its cases and
// its drive.
public static class GameNamesStirServe
{
    // Children the scripts find by name.
    public static class Children
    {
        // The stirring tool's and the dragged items' tips: where they test the zones.
        public const string Tip = "Tip";
        // The drop zone's snap point and its area (the collider whose bounds are the zone).
        public const string SnapPoint = "SnapPoint";
        public const string Area = "Area";
    }

    // Objects of the scene the scripts find by name, and the ones the builder names for the drive.
    public static class Objects
    {
        public const string Pot = "StirPot";
        public const string Tool = "StirTool";
        public const string PourTarget = "PourTarget";
        public const string PouringPoint = "PouringPoint";
        public const string PourStream = "PourStream";
        public const string StirCamera = "StirCamera";
        public const string ServeCamera = "ServeCamera";
        public const string Director = "StirAndServe";
        public const string Sequencer = "Serving";
        public const string Zone = "StirZone";
        public const string DropZone = "DropZone";
        public const string StirCharacter = "StirCook";
        public const string FirstCharacter = "FirstServer";
        public const string SecondCharacter = "SecondServer";
        public const string ThirdCharacter = "ThirdServer";
        public const string DropItem = "DropItem";
        public const string PouringItem = "PouringItem";
        public const string RubbingTool = "Sponge";
        public const string ScrubTarget = "ScrubTarget";
        public const string SpotPrefix = "Spot";
        public const string DecalPrefix = "Decal";
        public const string Splash = "Splash";
        public const string Foam = "Foam";
        public const string Sparkle = "Sparkle";
        public const string Drop = "Drop";
    }

    // Resource paths of the game's prefabs.
    public static class Resources
    {
        public const string Drop = "StirServe/Drop";
    }

    // Methods called by name.
    public static class Messages
    {
        public const string Finish = "Finish";
    }

    // Log texts of the game.
    public static class Logs
    {
        public const string DirectorStep = "StirAndServeDirector: step ";
        public const string SequencerStep = "ServingSequencer: step ";
        public const string ToolPressed = "CirclingStirTool: pressed";
        public const string StirAngle = "CirclingStirTool: angle ";
        public const string ContentsDone = "StirredContents: done";
        public const string ScrubSpots = "ScrubTarget: spots ";
        public const string MeasuringRub = "RubbingTool: measuring";
        public const string RubTime = "RubbingTool: rubbed for ";
    }
}
