// The literal names of the lever-and-spread game: the objects and children its scripts find, shared by its
// scripts, the scene's builder, its cases and its drive.
public static class GameNamesLeverSpread
{
    public static class Objects
    {
        // The two views: the lever's is the scene's main camera, the spread's waits off beside it.
        public const string LeverCamera = "Main Camera";
        public const string SpreadCamera = "SpreadCamera";
        public const string Director = "LeverSpread";
        // What the falling item must land on.
        public const string Target = "Target";
        // The falling item and the character holding it.
        public const string Item = "Item";
        public const string ItemHolder = "ItemHolder";
        public const string Lever = "Lever";
        // The sprite showing the pumping frames, the particles running while the lever pumps, and the lever's
        // own celebration (the director's is the shared celebration name).
        public const string Press = "Press";
        public const string PumpParticles = "PumpParticles";
        public const string LeverCelebration = "LeverCelebration";
        // The spreading tool and the character holding it.
        public const string Spreader = "Spreader";
        public const string SpreadHolder = "SpreadHolder";
        public const string SpreadStage = "SpreadStage";
    }

    public static class Children
    {
        // The spreading tool's tip, where its blobs go down.
        public const string Tip = "Tip";
    }

    public static class Resources
    {
        public const string Blob = "LeverSpread/Blob";
    }
}
