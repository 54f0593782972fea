// The names the sprite and input kits share with the game's scenes and scripts: messages sent by name,
// object names, the material property they read and their log texts. One place, so a scene's scripts and
// the content builder's names table agree with the kits.
public static class KitNames
{
    // Sent by the input dispatcher with a TouchHitEvent.
    public const string PressMessage = "OnPressBegan";
    public const string ReleaseMessage = "OnPressEnded";
    public const string MoveMessage = "OnPressMoved";
    public const string PressAnywhereMessage = "OnPressBeganAnywhere";
    public const string ReleaseAnywhereMessage = "OnPressEndedAnywhere";

    // The hidden object that owns the sprite animation timer.
    public const string TimerObjectName = "SpriteAnimationTimer";

    // A sprite whose object's name ends with this keeps the mesh its filter had.
    public const string KeepMeshSuffix = "_KeepMesh";

    // The material property holding a sprite's texture.
    public const string MainTextureProperty = "_MainTex";

    // A managed sprite that wakes without a builder: prefix, the object's name, suffix.
    public const string NoBuilderPrefix = "The managed sprite \"";
    public const string NoBuilderSuffix = "\" has no sprite mesh builder: it gets no quad until a builder adds it.";

    // A frame-sequence sprite asked for an animation it does not have: the object's name, then the index
    // and the animation count, or the name asked for.
    public const string NoAnimationAtIndex = "FrameSequenceSprite \"{0}\": no animation at index {1} (it has {2}); nothing plays.";
    public const string NoAnimationNamed = "FrameSequenceSprite \"{0}\": no animation named \"{1}\"; nothing plays.";

    // The screen positioner: the component type whose camera it takes, the message it sends after each
    // placement, placing without a camera (prefix, the object's name, suffix) and a cycle of relative
    // objects (prefix, the positioner's object, middle, the relative object, suffix).
    public const string CameraUserTypeName = "SpriteRoot";
    public const string PositionedMessage = "OnScreenPositioned";
    public const string PositionerNoCameraPrefix = "ScreenPositioner on \"";
    public const string PositionerNoCameraSuffix = "\" has no camera to place it through; it stays where it is.";
    public const string RelativeCyclePrefix = "ScreenPositioner on \"";
    public const string RelativeCycleMiddle = "\": its relative object \"";
    public const string RelativeCycleSuffix = "\" leads back to it; the relative object is cleared.";

    // Dispatcher calls for a dispatcher that is not registered (not yet woken, or destroyed): prefix, the
    // operation, then the object's name.
    public const string UnregisteredDispatcher = "InputDispatcher: {0} for a dispatcher that is not registered (object \"{1}\"); nothing changes.";

    // The kits' sprite material: unlit, texture times vertex colour, alpha blended, drawn after the opaque
    // queue. Scenes and tests make sprite materials with new Material(KitNames.SpriteShader).
    public const string SpriteShader = "Shader \"Kits/Sprite\" {\n" +
        "Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n" +
        "SubShader {\n" +
        "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n" +
        "    Lighting Off Cull Off ZWrite Off Fog { Mode Off }\n" +
        "    Blend SrcAlpha OneMinusSrcAlpha\n" +
        "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n" +
        "    Pass { SetTexture [_MainTex] { combine texture * primary, texture * primary } }\n" +
        "}\n" +
        "}\n";
}
