// The literal names of the paint, cut and serve game and its texture painter, shared by their scripts, the
// scene's builder, the cases and the drive.
public static class GameNamesPaintCut
{
    // The painter's material: the painted texture (the one shown), the mask whose alpha marks the area that
    // can be painted, and the brush's shape.
    public static class Textures
    {
        public const string Paint = "_MainTex";
        public const string Mask = "_MaskTex";
        public const string Brush = "_BrushTex";

        // The painted object's shader: it shows the painted texture and carries the other two as properties,
        // so the material holds all three by name.
        public const string Shader = "Shader \"Game/Painted\" {\n" +
            "Properties {\n" +
            "    _MainTex (\"Paint\", 2D) = \"white\" {}\n" +
            "    _MaskTex (\"Mask\", 2D) = \"white\" {}\n" +
            "    _BrushTex (\"Brush\", 2D) = \"white\" {}\n" +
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

    // The scene's objects. The controller's scene root holds the tool, the character (whose hand holds the
    // tool at start), the paint target, the knife, the sparkles, the pieces' spawn point and the two
    // decorations; the rest is found anywhere by name.
    public static class Children
    {
        public const string Tool = "Tool";
        public const string Character = "Character";
        public const string Hand = "Hand";
        public const string PaintTarget = "PaintTarget";
        public const string Knife = "Knife";
        public const string Sparkles = "Sparkles";
        public const string PieceSpawn = "PieceSpawn";
        public const string DecorBefore = "DecorBefore";
        public const string DecorAfter = "DecorAfter";
        // The tool's tip: where the pointer holds the tool, and the painter's brush centre.
        public const string ToolTip = "ToolTip";
        public const string CutGuide = "CutGuide";
        public const string CutMark = "CutMark";
        // The five cut steps are this prefix followed by 1 to 5.
        public const string CutStepPrefix = "CutStep";
        public const string DropTarget = "DropTarget";
    }

    // Log texts.
    public static class Logs
    {
        public const string AllServed = "DragToTargetGame: every piece is on the target";
        public const string PainterNoTexture = "TexturePainter: the material of \"";
        public const string PainterNoTextureEnd = "\" has no readable texture ";
        public const string PainterSmallMask = "TexturePainter: the mask of \"";
        public const string PainterSmallMaskEnd = "\" is smaller than the painted texture";
        public const string PainterOff = "; nothing is painted";
    }
}
