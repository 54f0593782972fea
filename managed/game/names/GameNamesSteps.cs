// The literal names of the step scene and of the shared crank, painter and drop classes, shared by their
// scripts, the scene's builder, its cases and its drive.
public static class GameNamesSteps
{
    // Objects the shared classes find by name.
    public static class Shared
    {
        // The painter's brush, the centre of its painted area and the gauge of the unpainted share.
        public const string Brush = "PaintBrush";
        public const string Canvas = "PaintCanvas";
        public const string Gauge = "PaintGauge";
        // The crank assembly's pivot and the two objects that turn with it.
        public const string CrankPivot = "CrankPivot";
        public const string CrankFollowerA = "CrankFollowerA";
        public const string CrankFollowerB = "CrankFollowerB";
        // The assembly's two marks the movers travel to, and where the layers go when the bag is empty.
        public const string FirstMark = "FirstMark";
        public const string SecondMark = "SecondMark";
        public const string LayerReceiver = "LayerReceiver";
        // A falling piece striking this stays silent.
        public const string SilentSurface = "SoftFloor";
    }

    // Material properties.
    public static class Properties
    {
        public const string PaintTexture = "_PaintTex";
        public const string BrushTexture = "_BrushTex";
        public const string MaskTexture = "_MaskTex";
        public const string Finish = "_Finish";
        public const string CrankProgress = "_Progress";

        // The painted sprite's shader: it shows the paint texture and carries the brush, the mask and the
        // finish value, so the material holds them all by name.
        public const string PainterShader = "Shader \"Game/TiltPainted\" {\n" +
            "Properties {\n" +
            "    _PaintTex (\"Paint\", 2D) = \"white\" {}\n" +
            "    _BrushTex (\"Brush\", 2D) = \"white\" {}\n" +
            "    _MaskTex (\"Mask\", 2D) = \"white\" {}\n" +
            "    _Finish (\"Finish\", Float) = 0\n" +
            "}\n" +
            "SubShader {\n" +
            "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n" +
            "    Lighting Off Cull Off ZWrite Off Fog { Mode Off }\n" +
            "    Blend SrcAlpha OneMinusSrcAlpha\n" +
            "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n" +
            "    Pass { SetTexture [_PaintTex] { combine texture, texture } }\n" +
            "}\n" +
            "}\n";

        // A crank pivot's shader: its texture, and the progress value the crank writes.
        public const string CrankShader = "Shader \"Game/Crank\" {\n" +
            "Properties {\n" +
            "    _MainTex (\"Base\", 2D) = \"white\" {}\n" +
            "    _Progress (\"Progress\", Float) = 0.35\n" +
            "}\n" +
            "SubShader {\n" +
            "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n" +
            "    Lighting Off Cull Off ZWrite Off Fog { Mode Off }\n" +
            "    Blend SrcAlpha OneMinusSrcAlpha\n" +
            "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n" +
            "    Pass { SetTexture [_MainTex] { combine texture, texture } }\n" +
            "}\n" +
            "}\n";
    }

    // Log texts.
    public static class Logs
    {
        public const string Tilt = "Tilt: ";
        public const string DropState = "Gravity drop state: ";
        public const string BagEmpty = "Squeeze bag empty";
        public const string TapStep = "Tap the falling pieces";
        public const string Delivered = "Delivered: ";
    }

    // Objects of the step scene the controller looks up by name.
    public static class Objects
    {
        public const string Controller = "StepScene";
        public const string Panel0 = "Panel0";
        public const string Panel1 = "Panel1";
        public const string Panel2 = "Panel2";
        public const string Character = "Character";
        public const string Hand = "Hand";
        public const string Intro = "Intro";
        public const string TapFrame = "TapFrame";
        public const string Painter = "Painter";
        public const string PaintCover = "PaintCover";
        public const string PourTarget = "PourTarget";
        public const string FirstBowl = "FirstBowl";
        public const string SecondBowl = "SecondBowl";
        public const string Pot = "Pot";
        public const string PiecePart1 = "Part1";
        public const string PiecePart2 = "Part2";
        public const string PourEmitter1 = "PourEmitter1";
        public const string PourEmitter2 = "PourEmitter2";
        public const string Figure = "Figure";
        public const string Tool = "Tool";
        public const string Front = "Front";
        public const string ServingTarget = "ServingTarget";
        public const string FirstFilling = "FirstFilling";
        public const string SecondFilling = "SecondFilling";
        public const string CrankHandle = "BowlCrankHandle";
        public const string CrankPivot = "BowlCrankPivot";
        public const string CrankActivity = "CrankActivity";
        public const string FirstMover = "FirstMover";
        public const string SecondMover = "SecondMover";
        public const string FallingPiecePrefix = "FallingPiece";
        public const string Sparkle = "Sparkle";
        public const string PotFloor = "PotFloor";
        public const string Walls = "Walls";
        // The first step's slot sequence and its crank assembly's parts.
        public const string CrankSlots = "CrankSlots";
        public const string Stacker = "Stacker";
        public const string Handle = "Handle";
        public const string Layer = "Layer";
        public const string PieceA = "PieceA";
        public const string PieceB = "PieceB";
        public const string Spawned = "PaintSparkle";
    }

    // The second mover's squeeze clip.
    public static class Clips
    {
        public const string Squeeze = "Squeeze";
    }

    // Delayed calls by name.
    public static class Messages
    {
        public const string EndTapStep = "EndTapStep";
        public const string Finish = "Finish";
        public const string StopPourEmitter = "StopPourEmitter";
        public const string EndStirStep = "EndStirStep";
    }

    // Resource paths of the scene's prefabs.
    public static class Resources
    {
        public const string CrankSlots = "Steps/CrankSlots";
        public const string Layer = "Steps/Layer";
        public const string PieceA = "Steps/PieceA";
        public const string PieceB = "Steps/PieceB";
        public const string Sparkle = "Steps/Sparkle";
    }
}
