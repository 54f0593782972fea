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

    // The shared-mesh builder is not part of this build yet.
    public const string NoSharedMeshes = "SpriteMeshBuilder: shared sprite meshes are not available; the sprite keeps no quad.";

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

    // Sprite controls: a play by an index past the list (prefix, the index, suffix), by a name nothing has,
    // of no animation at all; the atlas tool's default size without a frame record and its material errors
    // (the sprite's name, then the suffix).
    public const string ControlIndexPrefix = "SpriteControl: there is no animation at index ";
    public const string ControlIndexSuffix = "; nothing plays.";
    public const string ControlNamePrefix = "SpriteControl: there is no animation named \"";
    public const string ControlNameSuffix = "\"; nothing plays.";
    public const string ControlNoAnimation = "SpriteControl: asked to play no animation; nothing plays.";
    public const string ControlNoFramePrefix = "SpriteControl \"";
    public const string ControlNoFrameSuffix = "\" has no default frame record: its default pixel size is (0, 0).";
    public const string AtlasNoMaterialSuffix = ": the sprite has no material to gather into an atlas.";
    public const string AtlasNoBuilderSuffix = ": a managed sprite without a sprite mesh builder has no atlas material.";

    // Super sprites: an entry whose control lacks its animation (opening, the animation's name, middle, the
    // control's object, ending), and a super animation with nothing to play (prefix, its name, suffix).
    public const string SuperEntryOpening = "SuperSprite: the animation \"";
    public const string SuperEntryMiddle = "\" is not on the sprite control of \"";
    public const string SuperEntryEnding = "\"; the entry plays nothing.";
    public const string SuperNothingPrefix = "SuperSprite: the super animation \"";
    public const string SuperNoEntrySuffix = "\" has no entry to play; nothing happens.";
    public const string SuperNoAnimationSuffix = "\" reached an entry without an animation; nothing happens.";
}
