// The literal names of the four-station scene, shared by its scripts, the scene's builder, its cases and
// its drive.
public static class GameNamesStations
{
    // Children the stations' scripts find by name.
    public static class Children
    {
        // The bowl's area: its z is the depth of the poured pieces.
        public const string BowlArea = "BowlArea";
        // The painting station's animated figure and the child that carries the painter.
        public const string Figure = "Figure";
        public const string Painter = "Painter";
        // The final station's presenter.
        public const string Presenter = "Presenter";
    }

    // Objects of the scene the builder names and the scripts, cases and drive look up.
    public static class Objects
    {
        public const string Controller = "Stations";
        public const string CrankStation = "CrankStation";
        public const string GravityGame = "GravityGame";
        public const string PaintStation = "PaintStation";
        public const string FinalStation = "FinalStation";
        public const string CameraPrefix = "StationCamera";
        public const string Effect = "Effect";
        // The stirring depth.
        public const string Pot = "Pot";
        public const string Container = "Container";
        public const string Bowl = "Bowl";
        public const string PiecePrefix = "Piece";
        public const string DecalPrefix = "Decal";
        public const string Stream = "Stream";
        public const string Sparkle = "Sparkle";
        public const string Character = "Cook";
        public const string StirringTool = "Spoon";
        // The delivery items: the one of this name shows the second filling, any other the first.
        public const string FirstItem = "FirstItem";
        public const string SecondItem = "SecondItem";
        public const string FirstFilling = "FirstFilling";
        public const string SecondFilling = "SecondFilling";
        public const string DeliveryContainer = "DeliveryContainer";
    }

    // Log texts of the stations.
    public static class Logs
    {
        public const string Stage = "StationSequenceController: stage ";
        public const string PaintState = "TiltPaintStation: state ";
        public const string Stirring = "StirringTool: stirred for ";
        public const string BowlPoint = "DropBowl: point ";
        public const string BowlFlat = "DropBowl: flattened ";
        public const string FinalState = "DeliveryCrankStation: state ";
        public const string NoAssembly = "CrankStation: no crank assembly to put in on ";
    }

    // Resource paths of the scene's prefabs.
    public static class Resources
    {
        public const string CrankAssembly = "Stations/CrankAssembly";
        public const string Layer = "Stations/Layer";
        public const string PieceCopy = "Stations/PieceCopy";
        public const string Spark = "Stations/Spark";
    }

    // Further objects of the scene.
    public static class Parts
    {
        public const string Bag = "Bag";
        public const string Handle = "Handle";
        public const string Stacker = "Stacker";
        public const string Layer = "Layer";
        public const string PieceCopy = "PieceCopy";
        public const string Spark = "Spark";
        public const string FirstMover = "FirstMover";
        public const string SecondMover = "SecondMover";
        public const string FallingPiecePrefix = "FallingPiece";
        public const string BumperPrefix = "Bumper";
        public const string WallPrefix = "Wall";
        public const string FinalHandle = "FinalHandle";
        // The second mover's squeeze clip.
        public const string Squeeze = "Squeeze";
    }
}
