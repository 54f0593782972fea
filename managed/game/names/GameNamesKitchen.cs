// The literal names of the two-stage kitchen and of the shared effect scripts, shared by their scripts,
// the scene's builder, its cases and its drive.
public static class GameNamesKitchen
{
    // Children the kitchen's scripts find by name.
    public static class Children
    {
        // On each slicing item: where the blade and the button go.
        public const string BladeTarget = "BladeTarget";
        public const string ButtonTarget = "ButtonTarget";
        // The prepared item's cover and its sliceable part.
        public const string Cover = "Cover";
        public const string Sliceable = "Sliceable";
        // The cover's part that goes at once when it is tapped.
        public const string CoverLid = "Lid";
        // The mark a done preparation step shows.
        public const string DoneMark = "DoneMark";
        // The pot's piece area (its z) and the point pouring items settle at.
        public const string PotArea = "PotArea";
        public const string PourPoint = "PourPoint";
        // A pouring item's spout.
        public const string Spout = "Spout";
    }

    // Objects of the scene the builder names and the cases and drive look up.
    public static class Objects
    {
        public const string FirstStageCamera = "SlicingCamera";
        public const string SecondStageCamera = "PotCamera";
        public const string Controller = "Kitchen";
        public const string SlicingStage = "SlicingStage";
        public const string PotStage = "PotStage";
        public const string Blade = "Blade";
        public const string Button = "Button";
        public const string Pot = "Pot";
        public const string BowlPrefix = "Bowl";
        public const string PiecePrefix = "Piece";
        public const string DecalPrefix = "Decal";
        public const string Splash = "Splash";
        public const string Stream = "Stream";
        public const string Sparkle = "Sparkle";
        public const string FirstCharacter = "FirstCook";
        public const string SecondCharacter = "SecondCook";
        public const string ThirdCharacter = "ThirdCook";
        public const string Helper = "Helper";
        public const string Ingredient = "Ingredient";
        public const string LastIngredient = "LastIngredient";
        public const string Spoon = "Spoon";
        public const string Drop = "Drop";
        public const string Slice = "Slice";
        public const string Pile = "Pile";
        public const string StepPrefix = "Step";
        public const string TapEffect = "TapEffect";
        public const string FirstItem = "FirstItem";
        public const string SecondItem = "SecondItem";
        public const string ThirdItem = "ThirdItem";
    }

    // Legacy clip the button plays when pressed (its default clip).
    public static class Clips
    {
        public const string ButtonPress = "ButtonPress";
    }

    // Resource paths of the kitchen's prefabs.
    public static class Resources
    {
        public const string FirstItem = "Kitchen/FirstItem";
        public const string SecondItem = "Kitchen/SecondItem";
        public const string ThirdItem = "Kitchen/ThirdItem";
        public const string Slice = "Kitchen/Slice";
        public const string Drop = "Kitchen/Drop";
    }

    // Completion messages of the kitchen's own tweens, beyond the shared ones of GameNames.Messages.
    public static class Messages
    {
        public const string OnFinalPoured = "OnFinalPoured";
    }

    // Log texts of the kitchen.
    public static class Logs
    {
        public const string Stirring = "PotStirringTool: stirred for ";
        public const string StepMissing = "ItemPreparation: no step with the order ";
        public const string StepMissingOf = " of ";
    }
}
