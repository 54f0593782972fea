// The literal names of the two-phase preparation game: the scene objects its scripts find by name, the
// holder's area child and the methods it invokes by name, shared by its scripts, its builder, its cases and
// its drive.
public static class GameNamesTwoPhase
{
    // Objects the scripts find with GameObject.Find.
    public static class Objects
    {
        // Phase one: the container the jug and the ingredients go to, where the poured jug stands, where it
        // goes afterwards, the markers between which the pieces fall, what makes a falling piece sound, and
        // the height the rising level climbs to.
        public const string ContainerTarget = "ContainerTarget";
        public const string PourPosition = "PourPosition";
        public const string JugEndPoint = "JugEndPoint";
        public const string LeftDropMarker = "DropLeft";
        public const string RightDropMarker = "DropRight";
        public const string PieceSounder = "ContainerFloor";
        public const string LevelTop = "LevelTop";
        // Phase two: the target the items and the scatter tool go to, the tool's resting place once full,
        // and the finishing object with the marker it moves to.
        public const string PhaseTwoTarget = "PhaseTwoTarget";
        public const string ScatterEndPoint = "ScatterEndPoint";
        public const string FinishingObject = "FinishedDish";
        public const string FinishingDestination = "FinishPoint";

        // Objects the builder names and the cases and drive look up.
        public const string PhaseOneCamera = "PhaseOneCamera";
        public const string PhaseTwoCamera = "PhaseTwoCamera";
        public const string Controller = "TwoPhase";
        public const string Jug = "Jug";
        public const string IngredientPrefix = "Ingredient";
        public const string PiecePrefix = "Piece";
        public const string Processing = "Processing";
        public const string StartButton = "StartButton";
        public const string Stream = "Stream";
        public const string Level = "Level";
        public const string Holder = "Holder";
        public const string CarriedItemPrefix = "Item";
        public const string ScatterTool = "ScatterTool";
        public const string Celebration = "Celebration";
        public const string DeliveryEffect = "DeliveryEffect";
        public const string Copy = "Copy";
        public const string FirstCharacter = "JugCook";
        public const string SecondCharacter = "ToolCook";
        public const string Helper = "Helper";
    }

    public static class Children
    {
        // The holder's child whose collider bounds the resting area.
        public const string HolderArea = "Area";
    }

    // Resource paths of the scene's prefabs.
    public static class Resources
    {
        public const string DeliveryEffect = "TwoPhase/DeliveryEffect";
        public const string Copy = "TwoPhase/Copy";
    }

    // Methods reached by name through MonoBehaviour.Invoke.
    public static class Messages
    {
        public const string SwitchToPhaseTwo = "SwitchToPhaseTwo";
        public const string RevealButton = "RevealButton";
        public const string MoveAway = "MoveAway";
    }

    // Clips: the button's reveal (its default clip).
    public static class Clips
    {
        public const string ButtonReveal = "ButtonReveal";
    }
}
