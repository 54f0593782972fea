using System;
using System.Collections.Generic;
using System.Reflection;
using HalvoEngine;

// What a builder makes a scene (or the resources file) with. Everything is made under one inactive
// holder, so no Awake, OnEnable or play-on-awake runs while building; the holder itself is never written:
// the roots come out parentless, each with its own active flag.
public sealed class SceneBuild
{
    public readonly string Name;
    // The build index; -1 for the resources file.
    public readonly int Index;
    public readonly GameObject Holder;

    // Quads by atlas cell and size, shared by the scene's sprites.
    readonly Dictionary<string, Mesh> m_Quads = new Dictionary<string, Mesh>();

    // World units per atlas-cell sprite of size 1: the cameras show 10 units from the bottom to the top.
    public const float CameraHalfHeight = 5.0f;

    public SceneBuild(string name, int index)
    {
        Name = name;
        Index = index;
        Holder = new GameObject("Content Holder " + name);
        Holder.SetActive(false);
    }

    public bool IsResources { get { return Index < 0; } }

    // A root object of the scene.
    public GameObject Root(string name)
    {
        return Child(Holder, name);
    }

    // A child of parent, made under the holder before it gets any component.
    public GameObject Child(GameObject parent, string name)
    {
        GameObject made = new GameObject(name);
        made.transform.parent = parent.transform;
        return made;
    }

    public GameObject Child(GameObject parent, string name, Vector3 localPosition)
    {
        GameObject made = Child(parent, name);
        made.transform.localPosition = localPosition;
        return made;
    }

    // Adds the component; a class the engine refuses fails the build.
    public T Add<T>(GameObject target) where T : Component
    {
        T added = target.AddComponent<T>();
        if (added == null)
            throw new ContentBuildException(Name + ": " + typeof(T).Name + " could not be added to \"" + target.name + "\"");
        return added;
    }

    // A prefab root under the holder, written to the resources file under the path.
    public GameObject Prefab(string path, string name)
    {
        if (!IsResources)
            throw new ContentBuildException(Name + ": prefab \"" + path + "\" is made outside the resources build");
        GameObject root = Root(name);
        HalvoContentAuthoring.AddPrefab(path, root);
        ContentAssets.Prefabs[path] = root;
        return root;
    }

    // The scene's orthographic camera, tagged as the main camera, clearing to the colour.
    public Camera MainCamera(Color background)
    {
        GameObject holder = Root(GameNames.Children.Camera);
        holder.tag = "MainCamera";
        holder.transform.localPosition = new Vector3(0.0f, 0.0f, -10.0f);
        Camera camera = Add<Camera>(holder);
        camera.orthographic = true;
        camera.orthographicSize = CameraHalfHeight;
        camera.nearClipPlane = 0.3f;
        camera.farClipPlane = 100.0f;
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = background;
        // The overlay's layer is the overlay camera's alone.
        camera.cullingMask = ~(1 << GameNames.Layers.Overlay);
        return camera;
    }

    // A quad showing the atlas cell, size world units wide and high, facing the camera; with a collider of
    // the quad's size when asked.
    public GameObject AtlasSprite(GameObject parent, string name, int cell, Vector3 localPosition, Vector2 size,
                                  bool collider)
    {
        if (cell < 0 || cell >= ContentAssets.AtlasCellCount)
            throw new ContentBuildException(Name + ": \"" + name + "\" asks for atlas cell " + cell);
        GameObject sprite = Child(parent, name, localPosition);
        Add<MeshFilter>(sprite).sharedMesh = Quad(cell, size);
        Add<MeshRenderer>(sprite).sharedMaterial = ContentAssets.QuadMaterial(cell, size);
        if (collider)
            Add<BoxCollider>(sprite).size = new Vector3(size.x, size.y, 0.2f);
        return sprite;
    }

    // Glyph pixels of the content font per world unit in a label: a line is about half a unit high.
    public const float LabelPixelsPerUnit = 64.0f;

    // Atlas quads that a sprite script takes over (its own mesh, its colours, a fade) draw blended whatever
    // their cell: only a quad nothing recolours may hide what lies behind it. Run once the build is done.
    public void SettleQuadMaterials()
    {
        Settle(Holder.transform);
    }

    static void Settle(Transform at)
    {
        MeshRenderer shown = at.GetComponent<MeshRenderer>();
        if (shown != null && shown.sharedMaterial == ContentAssets.OpaqueAtlasMaterial)
            foreach (Component each in at.GetComponents(typeof(MonoBehaviour)))
                if (each is SpriteRoot || each is BaseSprite2D || each is ProceduralMeshBase || each is TextMesh2D ||
                    each is SpriteMeshBuilder)
                {
                    shown.sharedMaterial = ContentAssets.AtlasMaterial;
                    break;
                }
        foreach (Transform child in at)
            Settle(child);
    }

    // A bitmap-text label in the content font, hanging from its top left at localPosition; the text mesh
    // builds its mesh when it wakes, into the filter made here.
    public GameObject Label(GameObject parent, string name, string text, Vector3 localPosition)
    {
        if (ContentAssets.Font == null)
            throw new ContentBuildException(Name + ": the label \"" + name + "\" needs the content font, which no resource builder made");
        GameObject label = Child(parent, name, localPosition);
        Add<MeshFilter>(label);
        Add<MeshRenderer>(label).sharedMaterial = ContentAssets.Font.atlasMaterial;
        TextMesh2D mesh = Add<TextMesh2D>(label);
        mesh.font = ContentAssets.Font;
        mesh.text = text;
        mesh.anchor = TextAnchor2D.TopLeft;
        mesh.useKerning = true;
        mesh.maxGlyphs = Mathf.Max(16, text.Length);
        float scale = 1.0f / LabelPixelsPerUnit;
        mesh.glyphScale = new Vector3(scale, scale, 1.0f);
        return label;
    }

    // A legacy clip of the length (seconds) that holds its object's scale at 1, with events calling the
    // functions by name at its end, in the order given.
    public AnimationClip EventClip(string name, float length, params string[] endEvents)
    {
        if (!(length > 0.0f))
            throw new ContentBuildException(Name + ": the clip \"" + name + "\" needs a length above 0");
        AnimationClip clip = new AnimationClip();
        clip.name = name;
        foreach (string axis in new string[] { "x", "y", "z" })
            clip.SetCurve("", typeof(Transform), "localScale." + axis, AnimationCurve.Linear(0.0f, 1.0f, length, 1.0f));
        // An event goes before the ones already at its time: the last is added first.
        for (int i = endEvents.Length - 1; i >= 0; --i)
            HalvoContentAuthoring.AddClipEvent(clip, endEvents[i], length);
        return clip;
    }

    // A legacy clip of the length (seconds) moving the child at the path (relative to the animated object)
    // from one local height to another, its x and z held.
    public AnimationClip SlideClip(string name, float length, string path, Vector3 from, float toY)
    {
        if (!(length > 0.0f))
            throw new ContentBuildException(Name + ": the clip \"" + name + "\" needs a length above 0");
        AnimationClip clip = new AnimationClip();
        clip.name = name;
        clip.SetCurve(path, typeof(Transform), "localPosition.x", AnimationCurve.Linear(0.0f, from.x, length, from.x));
        clip.SetCurve(path, typeof(Transform), "localPosition.y", AnimationCurve.Linear(0.0f, from.y, length, toY));
        clip.SetCurve(path, typeof(Transform), "localPosition.z", AnimationCurve.Linear(0.0f, from.z, length, from.z));
        return clip;
    }

    // An Animation holding the clips under their names, the first as its default; nothing plays on its own.
    public Animation Clips(GameObject target, params AnimationClip[] clips)
    {
        return Clips(target, false, clips);
    }

    // The same, the default clip playing when the object wakes if playOnWake.
    public Animation Clips(GameObject target, bool playOnWake, params AnimationClip[] clips)
    {
        Animation animation = Add<Animation>(target);
        animation.playAutomatically = playOnWake;
        foreach (AnimationClip clip in clips)
            animation.AddClip(clip, clip.name);
        if (clips.Length > 0)
            animation.clip = clips[0];
        return animation;
    }

    // A legacy particle emitter (ellipsoid) with its animator and renderer, drawing the atlas material; it
    // emits nothing until a script switches it on.
    public ParticleEmitter Emitter(GameObject parent, string name, Vector3 localPosition)
    {
        return ParticlesOn(Child(parent, name, localPosition));
    }

    // The same emitter and animator on an existing object; drawn by a particle renderer only if drawn (an
    // object with a renderer of its own shows its particles through that).
    public ParticleEmitter ParticlesOn(GameObject target, bool drawn = true)
    {
        ParticleEmitter emitter = target.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
        if (emitter == null)
            throw new ContentBuildException(Name + ": no particle emitter on \"" + target.name + "\"");
        emitter.emit = false;
        Add<ParticleAnimator>(target);
        if (!drawn)
            return emitter;
        Renderer shown = target.AddComponent("ParticleRenderer") as Renderer;
        if (shown == null)
            throw new ContentBuildException(Name + ": no particle renderer on \"" + target.name + "\"");
        shown.sharedMaterial = ContentAssets.AtlasMaterial;
        return emitter;
    }

    // A box that receives touches through the input dispatcher.
    public InputDispatcher DispatcherBox(GameObject parent, string name, Vector3 localPosition, Vector2 size)
    {
        return Pressable(Child(parent, name, localPosition), size);
    }

    // The same box on an existing object.
    public InputDispatcher Pressable(GameObject target, Vector2 size)
    {
        Add<BoxCollider>(target).size = new Vector3(size.x, size.y, 0.2f);
        return Add<InputDispatcher>(target);
    }

    // The overlay's skeleton: the root with its camera child, off until the overlay shows and drawing only
    // the overlay's layer over the scene below, and the title, label and dispatcher box; everything on the
    // overlay's layer, so the scene's own camera never draws it. Answers the root.
    // The overlay stands far to the side of the game it covers: the presses' rays go through every layer, so
    // its hidden buttons must not lie in the way of the game's own camera, nor the game's objects in its.
    public static readonly Vector3 OverlayPlace = new Vector3(1000.0f, 0.0f, 0.0f);

    public GameObject OverlaySkeleton()
    {
        GameObject root = Root(Name);
        root.transform.position = OverlayPlace;
        GameObject holder = Child(root, GameNames.Children.OverlayCamera, new Vector3(0.0f, 0.0f, -10.0f));
        Camera camera = Add<Camera>(holder);
        camera.orthographic = true;
        camera.orthographicSize = CameraHalfHeight;
        camera.nearClipPlane = 0.3f;
        camera.farClipPlane = 100.0f;
        camera.clearFlags = CameraClearFlags.Depth;
        camera.cullingMask = 1 << GameNames.Layers.Overlay;
        camera.depth = 10.0f;
        camera.enabled = false;
        AtlasSprite(root, GameNames.Children.Title, ContentAssets.SceneCell(Index), new Vector3(0.0f, 1.0f, 0.0f),
                    new Vector2(4.0f, 4.0f), false);
        Label(root, GameNames.Children.Label, Name, new Vector3(-2.0f, -2.0f, 0.0f));
        DispatcherBox(root, GameNames.Children.Dispatcher, new Vector3(0.0f, -4.0f, 0.0f), new Vector2(8.0f, 1.5f));
        return root;
    }

    // Puts the object and its whole hierarchy on the layer.
    public static void SetLayer(GameObject target, int layer)
    {
        target.layer = layer;
        foreach (Transform child in target.transform)
            SetLayer(child.gameObject, layer);
    }

    // The common skeleton: the camera, the title sprite on the scene's own cell, the label with the
    // scene's name and a dispatcher box. Answers the scene's root for what the builder adds.
    public GameObject Skeleton(Color background)
    {
        MainCamera(background);
        GameObject root = Root(Name);
        AtlasSprite(root, GameNames.Children.Title, ContentAssets.SceneCell(Index), new Vector3(0.0f, 1.0f, 0.0f),
                    new Vector2(4.0f, 4.0f), false);
        Label(root, GameNames.Children.Label, Name, new Vector3(-2.0f, -2.0f, 0.0f));
        DispatcherBox(root, GameNames.Children.Dispatcher, new Vector3(0.0f, -4.0f, 0.0f), new Vector2(8.0f, 1.5f));
        return root;
    }

    // A game script class by name from the game's assemblies; null while the game has no such class.
    public static Type GameClass(string name)
    {
        foreach (string assembly in new string[] { "Assembly-CSharp", "Assembly-CSharp-firstpass" })
        {
            Type type = Type.GetType(name + ", " + assembly);
            if (type != null)
                return type;
        }
        return null;
    }

    // Adds the game's script of that name when the game has it (the scene's own builder wires it up).
    public Component AddGameScript(GameObject target, string className)
    {
        Type type = GameClass(className);
        if (type == null)
            return null;
        Component added = target.AddComponent(type);
        if (added == null)
            throw new ContentBuildException(Name + ": " + className + " could not be added to \"" + target.name + "\"");
        return added;
    }

    Mesh Quad(int cell, Vector2 size)
    {
        string key = cell + "/" + size.x + "/" + size.y;
        Mesh quad;
        if (m_Quads.TryGetValue(key, out quad))
            return quad;
        quad = new Mesh();
        quad.name = "Quad " + key;
        float hx = size.x * 0.5f;
        float hy = size.y * 0.5f;
        quad.vertices = new Vector3[] {
            new Vector3(-hx, -hy, 0.0f), new Vector3(hx, -hy, 0.0f), new Vector3(hx, hy, 0.0f), new Vector3(-hx, hy, 0.0f) };
        Rect uv = ContentAssets.CellUV(cell);
        quad.uv = new Vector2[] {
            new Vector2(uv.xMin, uv.yMin), new Vector2(uv.xMax, uv.yMin), new Vector2(uv.xMax, uv.yMax), new Vector2(uv.xMin, uv.yMax) };
        quad.normals = new Vector3[] { -Vector3.forward, -Vector3.forward, -Vector3.forward, -Vector3.forward };
        // Clockwise seen from the camera at -z.
        quad.triangles = new int[] { 0, 3, 2, 0, 2, 1 };
        quad.RecalculateBounds();
        m_Quads[key] = quad;
        return quad;
    }

    // Sets a serialized field by name, private ones included: the name must be a field of the target's class
    // or a base, and the value must fit its type; anything else fails the build naming the field.
    public void Set(object target, string field, object value)
    {
        if (target == null)
            throw new ContentBuildException(Name + ": field \"" + field + "\" set on nothing");
        FieldInfo info = FindField(target.GetType(), field);
        if (info == null)
            throw new ContentBuildException(Name + ": " + target.GetType().Name + " has no field \"" + field + "\"");
        if (info.IsStatic || info.IsInitOnly || info.IsLiteral)
            throw new ContentBuildException(Name + ": " + target.GetType().Name + "." + field + " is not a stored field");
        if (value == null ? info.FieldType.IsValueType : !info.FieldType.IsAssignableFrom(value.GetType()))
            throw new ContentBuildException(Name + ": " + target.GetType().Name + "." + field + " is a " +
                                            info.FieldType.Name + ", not " + (value == null ? "null" : value.GetType().Name));
        info.SetValue(target, value);
    }

    // The script classes' own fields only: the engine's classes keep theirs.
    static FieldInfo FindField(Type type, string field)
    {
        for (Type each = type; each != null && each.Assembly != typeof(HalvoEngine.Object).Assembly; each = each.BaseType)
        {
            FieldInfo info = each.GetField(field, BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public |
                                                      BindingFlags.NonPublic | BindingFlags.DeclaredOnly);
            if (info != null)
                return info;
        }
        return null;
    }

    // An atlas cell as a sprite frame.
    public static SpriteFrameRecord Frame(int cell)
    {
        SpriteFrameRecord record = new SpriteFrameRecord();
        record.uvRectangle = ContentAssets.CellUV(cell);
        return record;
    }

    // The frames' cells: the cell and the one after it, in turn.
    public static int[] Run(int cell, int frames)
    {
        var cells = new int[frames];
        for (int i = 0; i < frames; ++i)
            cells[i] = cell + i % 2;
        return cells;
    }

    // A placeholder clip for the sound effect.
    public static AudioClip Effect(int identifier)
    {
        return HalvoContentAuthoring.MakeClip(GameNames.Sounds.Name(identifier), ContentSounds.Kind(identifier),
                                              ContentSounds.Frequency(identifier), ContentSounds.EffectSeconds);
    }

    // A square texture of the side, each pixel coloured by its place.
    public static Texture2D Texture(string name, int side, Func<int, int, Color> colour)
    {
        var texture = new Texture2D(side, side, TextureFormat.ARGB32, false);
        texture.name = name;
        var pixels = new Color[side * side];
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels[y * side + x] = colour(x, y);
        texture.SetPixels(pixels);
        texture.Apply(false, false);
        return texture;
    }

    // A frame-animated sprite of the size over the animations, showing the first one's first frame still.
    public CompositeSpriteControl Sprite(GameObject holder, Vector2 size, params AnimationDefinition[] animations)
    {
        Add<MeshFilter>(holder);
        Add<MeshRenderer>(holder).sharedMaterial = ContentAssets.AtlasMaterial;
        CompositeSpriteControl sprite = Add<CompositeSpriteControl>(holder);
        sprite.definitions = animations;
        sprite.staticFrameRecord = animations[0].frameRecords[0];
        sprite.width = size.x;
        sprite.height = size.y;
        return sprite;
    }

    // Content the game could not play fails the build with what is missing.
    public void Require(bool held, string what)
    {
        if (!held)
            throw new ContentBuildException(Name + ": " + what);
    }
}
