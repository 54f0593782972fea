// The literal names of the chocolate game: the children and scene objects its scripts find, the hands'
// clips and its log lines, shared by its scripts, its builder and its cases.
public static class GameNamesChocolate
{
    public static class Children
    {
        // A skewer's children.
        public const string BottomMarker = "BottomMarker";
        public const string SnapPoint = "SnapPoint";
        public const string Coating = "Coating";
        public const string CoatedSkewer = "CoatedSkewer";
        public const string CatchZone = "CatchZone";
        public const string Stopper = "Stopper";
        // A piece's looks.
        public const string PlainLook = "Plain";
        public const string CoatedLookA = "CoatedA";
        public const string CoatedLookB = "CoatedB";
        // A holder's holding point.
        public const string HoldingPoint = "HoldPoint";
        // A pot's children.
        public const string Ripple = "Ripple";
        public const string DipPoint = "DipPoint";
        public const string ReceivePoint = "ReceivePoint";
        public const string FillSound = "FillSound";
        public const string StirLoop = "StirLoop";
        public const string StirSound = "StirSound";
        // The spoon's partners below its parent, and a splash's target.
        public const string Mixture = "Mixture";
        public const string Swirls = "Swirls";
        public const string SplashTarget = "SplashTarget";
        // A taking hand's trigger child.
        public const string HandTrigger = "Trigger";
        // The scene's objects by role.
        public const string Stage = "Stage";
        public const string MeltingStation = "MeltingStation";
        public const string ServingStation = "ServingStation";
        public const string CharacterPrefix = "Character";
        public const string SkewerPrefix = "Skewer";
        public const string PiecePrefix = "Piece";
        public const string HandPrefix = "Hand";
        public const string SidePrefix = "Side";
        public const string SoundZone = "SoundZone";
        public const string MeltingPot = "MeltingPot";
        public const string DippingPot = "DippingPot";
        public const string MeltingChunkPrefix = "Melting";
        public const string MeltingArea = "MeltingArea";
        public const string Spoon = "Spoon";
        public const string ChunkPrefix = "Chunk";
        public const string ChunkLook = "Look";
        public const string HolderPrefix = "Holder";
        public const string SplashPrefix = "Splash";
        public const string Directors = "Directors";
        public const string MeltingDirector = "MeltingStage";
        public const string DippingDirector = "DippingStage";
    }

    // Scene objects found by name; only their z counts (the surface's y is the chocolate's level).
    public static class Points
    {
        public const string DipDepth = "DipDepth";
        public const string LiftDepth = "LiftDepth";
        public const string StackDepth = "StackDepth";
        public const string DragDepth = "DragDepth";
        public const string Surface = "ChocolateSurface";
    }

    // The taking hands' clips.
    public static class Clips
    {
        public const string HandReady = "HandReady";
        public const string HandAccept = "HandAccept";
        public const string HandIdle = "HandIdle";
        // The pots' own default clip.
        public const string PotDip = "PotDip";
    }

    // Methods reached by name: delayed calls and tween completions.
    public static class Messages
    {
        public const string ScheduleMelting = "StartMeltingStage";
        public const string StartDippingStage = "StartDippingStage";
        public const string PlayAnimatorsFirstClip = "PlayAnimatorsFirstClip";
        public const string UnlockSkewer = "UnlockSkewer";
        public const string Finish = "Finish";
        public const string HandOverToSkewerStage = "HandOverToSkewerStage";
        public const string HandOverToDippingStage = "HandOverToDippingStage";
        public const string OnArrivedAtFillPoint = "OnArrivedAtFillPoint";
        public const string AttachSkewer = "AttachSkewer";
        public const string OnJumpArrived = "OnJumpArrived";
    }

    public static class Logs
    {
        public const string SkewerFull = "ChocolateSkewer: the skewer is full";
        public const string SkewerCoated = "ChocolatePotBehavior: the held skewer is coated";
        public const string PotNoSkewer = "ChocolatePotBehavior: no skewer to work on in ";
    }
}
