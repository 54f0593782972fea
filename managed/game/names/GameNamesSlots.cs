// The literal names of the slot filling sequence, shared by its scripts, its builders and its cases.
public static class GameNamesSlots
{
    public static class Children
    {
        // The sequence's own children.
        public const string FinalPiece = "FinalPiece";
        public const string GatePiece = "GatePiece";
        // A slot's look once filled.
        public const string FilledLook = "FilledLook";
        // A drop slot's hint, gone once it is filled.
        public const string DropHint = "DropHint";
    }

    // The final piece's behaviours that wait for the turn, by class name: the main one on the piece
    // itself, the stacker below it.
    public static class Behaviours
    {
        public const string Main = "DragRotator";
        public const string Stacker = "LayerStacker";
    }

    public static class Logs
    {
        public const string NoSlot = "SlotSequence: no slot of the index ";
    }
}
