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

    // Collection sprites and the pixel camera: log texts, each followed by the object's name.
    public const string NoScaleReferenceCamera = "PixelScaleReference2D: no camera to measure pixels with; scales stay as they are on ";
    public const string OldPixelScaleData = "BaseSprite2D: the collection's pixel-scale data is too old for the pixel camera (rebuild it); sizing goes on with its pixel camera scale on ";
    public const string NoPixelSizingCamera = "BaseSprite2D: no pixel scale reference, pixel camera or main camera to size to screen pixels; scale 1 on ";
    public const string ConflictingCollider = "BaseSprite2D: the sprite's collider kind conflicts with the collider already on ";
    public const string NoSpriteCollection = "BaseSprite2D: no sprite collection with sprites to show on ";
    public const string NoBoxColliderData = "BaseSprite2D: the sprite's box collider needs a centre and a half size on ";

    // Display names of the sprite settings' asset records.
    public const string NoAssetName = "(no asset)";
    public const string IncompleteAssetSuffix = " (incomplete)";

    // The byte-texture loader: images live as text assets under this resource folder, named after the
    // material (or object) they are for, and go on the main texture, which teardown destroys.
    public const string LoaderResourcePrefix = "LoadedTextures/";
    public const string LoaderTextureProperty = MainTextureProperty;
    public const string LoaderMissingText = "BytesTextureLoader: no image resource for ";
    public const string LoaderUndecodableText = "BytesTextureLoader: image bytes could not be decoded, nothing assigned: ";

    // The mesh stretcher: no mesh to stretch (object name), a quad short of four vertices or UVs (object,
    // vertex count, UV count).
    public const string StretcherNoMeshText = "MeshStretcher: no mesh to stretch on ";
    public const string StretcherShortMeshText = "MeshStretcher: the mesh of \"{0}\" is no quad ({1} vertices, {2} UVs); nothing changes.";

    // The bitmap text mesh: a capacity below zero (object, value), pixel sizing under the pixel camera with
    // a font made before pixel sizing was recorded (object, font), or with no font at all (object).
    public const string TextNegativeCapacityText = "TextMesh2D \"{0}\": a capacity of {1} glyphs is taken as 0.";
    public const string TextPixelScaleVersionText = "TextMesh2D \"{0}\": the font \"{1}\" predates pixel-perfect sizing; rebuild it for the pixel camera.";
    public const string TextPixelScaleNoFontText = "TextMesh2D: no font to size to screen pixels on ";
}
