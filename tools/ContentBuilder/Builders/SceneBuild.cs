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
        Add<MeshRenderer>(sprite).sharedMaterial = ContentAssets.AtlasMaterial;
        if (collider)
            Add<BoxCollider>(sprite).size = new Vector3(size.x, size.y, 0.2f);
        return sprite;
    }

    // A label of the engine's text mesh; without a font of its own it draws in the built-in one.
    public GameObject Label(GameObject parent, string name, string text, Vector3 localPosition)
    {
        GameObject label = Child(parent, name, localPosition);
        Add<TextMesh>(label).text = text;
        Add<MeshRenderer>(label).sharedMaterial = ContentAssets.BuiltinFontMaterial;
        return label;
    }

    // A box that receives touches through the input dispatcher.
    public InputDispatcher DispatcherBox(GameObject parent, string name, Vector3 localPosition, Vector2 size)
    {
        GameObject box = Child(parent, name, localPosition);
        Add<BoxCollider>(box).size = new Vector3(size.x, size.y, 0.2f);
        return Add<InputDispatcher>(box);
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
}
