using System;
using System.Collections.Generic;
using System.IO;
using HalvoCases;
using HalvoEngine;

public enum ProbeMood
{
    Calm,
    Busy,
    Sleepy,
}

// Runs in the player over the probe folder: reads its own stored fields back, loads a customer prefab and
// makes one, then loads every scene of the list in turn by name and compares its objects by class with the
// build's manifest. Errors and warnings logged on the way fail. Prints "N passed, N failed" at the end.
public class ContentProbe : MonoBehaviour
{
    const int AtlasSize = 1024;
    const string AtlasName = "Content Atlas";
    const string OpaqueMaterialName = "Content Opaque Sprites";
    const string UnblendedMaterialName = "Content Unblended Sprites";
    const int OpaqueQueue = 2000;
    const int OpaqueQueueEnd = 2500;

    public int seven;
    public float tenth;
    public string greeting;
    public ProbeMood mood;
    public int[] numbers;
    public List<string> words;
    [SerializeField] int hiddenCount;
    public SpriteFrameRecord[] frames;
    public AnimationDefinition[] definitions;
    public GameObject prefab;
    public Texture2D texture;
    public Material material;
    public FontData2D font;
    public InputDispatcher dispatcher;

    int m_Passed;
    int m_Failed;
    // The scene being checked: the first one is there when the probe starts.
    int m_Step;
    bool m_Done;
    readonly List<string> m_Logged = new List<string>();
    Dictionary<string, Dictionary<string, int>> m_Manifest;

    void Count(bool held, string label)
    {
        if (held)
            ++m_Passed;
        else
        {
            ++m_Failed;
            Debug.Log("Content probe FAILED " + label);
        }
    }

    void OnLog(string condition, string stackTrace, LogType type)
    {
        if (type != LogType.Log)
            m_Logged.Add(type + ": " + condition);
    }

    void Start()
    {
        Application.RegisterLogCallback(OnLog);
        DontDestroyOnLoad(gameObject);
        CheckFields();
        CheckPrefab();
        CheckResources();
        CheckDishes();
        m_Manifest = ReadManifest(Path.Combine(Application.dataPath, "ContentManifest.txt"));
        Count(m_Manifest.Count == GameNames.Scenes.List.Length, "the manifest lists every scene");
    }

    void CheckFields()
    {
        Count(Check.Equal(7, seven, "int"), "int");
        Count(Check.Equal(BitConverter.ToInt32(BitConverter.GetBytes(0.1f), 0), BitConverter.ToInt32(BitConverter.GetBytes(tenth), 0),
                          "float bits"), "0.1f bit for bit");
        Count(Check.Equal("Grüße 1/2", greeting, "string"), "the string");
        Count(Check.Equal(ProbeMood.Sleepy, mood, "enum"), "the enum member");
        Count(numbers != null && Check.Equal("1,2,3", string.Join(",", Array.ConvertAll(numbers, n => n.ToString())), "ints"), "int[]");
        Count(words != null && Check.Equal("pizza||Käse", string.Join("|", words.ToArray()), "words"), "List<string>");
        Count(Check.Equal(42, hiddenCount, "private"), "the private field");
        Count(frames != null && frames.Length == 2 && frames[0].uvRectangle.Equals(new Rect(0.25f, 0.5f, 0.125f, 0.125f)) &&
              frames[1].sizeFactor == new Vector2(0.75f, 0.125f), "two frame records");
        Count(definitions != null && definitions.Length == 2 && definitions[0].name == "walk" && definitions[0].repeatCount == 3 &&
              definitions[0].pingPong && definitions[0].endAction == AnimationEndAction.HideSprite &&
              definitions[0].frameRecords.Length == 2 && definitions[0].frameRecords[1].uvRectangle.x == 0.125f &&
              definitions[0].texturePaths[1] == "b" && definitions[1].name == "idle", "definitions with nested records");
        Count(texture != null && texture.width == AtlasSize && texture.height == AtlasSize, "the atlas texture");
        Count(material != null && material.mainTexture == texture, "the sprite material shows the atlas");
        Count(font != null && font.glyphs != null && font.glyphs.Length > 'A', "the font");
        Count(dispatcher != null && dispatcher.gameObject.name == GameNames.Children.Dispatcher, "the scene's dispatcher");
        Count(prefab != null && prefab.name == GameNames.Animals.Members[0], "the prefab");
    }

    void CheckPrefab()
    {
        string path = GameNames.Resources.StandingCustomer(GameNames.Animals.Members[1]);
        int before = InputDispatcher.DispatcherCount;
        GameObject loaded = Resources.Load(path) as GameObject;
        Count(loaded != null, "Resources.Load of " + path);
        if (loaded == null)
            return;
        InputDispatcher stored = loaded.GetComponent<InputDispatcher>();
        Count(stored != null && !InputDispatcher.IsRegistered(stored) && InputDispatcher.DispatcherCount == before,
              "a loaded prefab's dispatcher never wakes");
        GameObject made = Instantiate(loaded) as GameObject;
        InputDispatcher own = made != null ? made.GetComponent<InputDispatcher>() : null;
        // The customer's own dispatcher and its order bubble's.
        int dispatchers = made != null ? made.GetComponentsInChildren<InputDispatcher>().Length : 0;
        Count(own != null && InputDispatcher.IsRegistered(own) && dispatchers >= 1 &&
              InputDispatcher.DispatcherCount == before + dispatchers, "the instance's dispatchers wake once each");
        List<GameObject> subscribers = own != null ? InputDispatcher.GetSubscribers(own) : null;
        Count(subscribers != null && subscribers.Count >= 1 && subscribers[0] == made, "its own object subscribes first");
        Count(made != null && made.transform.Find(GameNames.Children.OrderBubble + "/" + GameNames.Children.Icon) != null,
              "children by name");
        if (made != null)
            DestroyImmediate(made);
    }

    // Every game type's dish (the cooking game's by result) and both holders load by path; a dish's food is
    // its child named after it, with a collider, a rigid body and the food script.
    void CheckDishes()
    {
        for (int gameType = 0; gameType < GameNames.GameTypes.Members.Length; ++gameType)
        {
            if (gameType == 4)
            {
                for (int result = 0; result < GameNames.Dishes.Cooked.Length; ++result)
                    CheckDish(GameNames.Resources.CookedDishPrefix, GameNames.Dishes.CookedName(result));
                continue;
            }
            CheckDish(GameNames.Resources.DishPrefix, GameNames.Dishes.Name(gameType));
        }
        Count(GameNames.Dishes.Name(5) == GameNames.Dishes.Name(7) && GameNames.Dishes.Name(99) == GameNames.Dishes.Name(7) &&
              GameNames.Dishes.CookedName(3) == "", "game types without a dish of their own get game type 7's");
        foreach (string holder in new string[] { GameNames.Dishes.HolderA, GameNames.Dishes.HolderB })
        {
            GameObject loaded = Resources.Load(GameNames.Resources.HolderPrefix + holder) as GameObject;
            Count(loaded != null && loaded.name == holder, "the holder " + holder + " loads");
        }
    }

    void CheckDish(string prefix, string dish)
    {
        GameObject loaded = Resources.Load(prefix + dish) as GameObject;
        Transform food = loaded != null ? loaded.transform.Find(dish + GameNames.Children.FoodSuffix) : null;
        Rigidbody body = food != null ? food.GetComponent<Rigidbody>() : null;
        Count(loaded != null && loaded.name == dish && food != null && food.GetComponent<BoxCollider>() != null &&
              body != null && !body.isKinematic && food.GetComponent<FoodItem>() != null,
              "the dish " + prefix + dish + " loads with its food, which falls and is dragged by its body");
    }

    // Assets by name: the tables' bytes, the pictures' sizes and colours, the clips' lengths and rates, the
    // font's glyphs, as the generators made them.
    void CheckResources()
    {
        CheckText(GameNames.Texts.English, ContentTexts.EnglishTable());
        CheckText(GameNames.Texts.Common, ContentTexts.CommonTable());
        CheckTableEntries();
        for (int i = 0; i < ContentTexts.PictureNames.Length; ++i)
        {
            string path = KitNames.LoaderResourcePrefix + ContentTexts.PictureNames[i];
            TextAsset png = Resources.Load(path, typeof(TextAsset)) as TextAsset;
            Texture2D picture = new Texture2D(2, 2);
            bool loaded = png != null && picture.LoadImage(png.bytes);
            Count(loaded && picture.width == ContentTexts.PictureSizes[i][0] && picture.height == ContentTexts.PictureSizes[i][1],
                  path + " decodes at its size");
            // (0, 0) lies in an unchecked square: the cell's colour, which the atlas shows at the cell's centre.
            int cell = ContentTexts.PictureCells[i];
            Color32 expected = texture != null ? (Color32)texture.GetPixel((cell % 8) * 128 + 64, (cell / 8) * 128 + 64) : new Color32();
            Color32 first = loaded ? (Color32)picture.GetPixel(0, 0) : new Color32();
            Count(loaded && first.r == expected.r && first.g == expected.g && first.b == expected.b,
                  path + " shows its cell's colour");
        }
        foreach (int identifier in GameNames.Sounds.Effects)
            CheckClip(identifier, ContentSounds.EffectSeconds);
        foreach (int identifier in GameNames.Sounds.Music)
            CheckClip(identifier, ContentSounds.MusicSeconds);
        FontChar2D a = font != null && font.glyphs != null && font.glyphs.Length > 'A' ? font.glyphs['A'] : null;
        Count(a != null && a.advance > 0.0f && a.bottomRight.x > a.topLeft.x && a.topLeft.y > a.bottomRight.y, "glyph A has a size");
        Count(a != null && Inside(a.uvTopLeft) && Inside(a.uvBottomRight), "glyph A's UVs lie in the atlas");
        Count(font != null && font.kerningPairs != null && font.kerningPairs.Length > 0 && font.KerningOffset('A', 'V') < 0.0f,
              "the font kerns A and V");
    }

    static bool Inside(Vector3 uv)
    {
        return uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f;
    }

    void CheckText(string name, string expected)
    {
        TextAsset table = Resources.Load(GameNames.Resources.TextTablePrefix + name, typeof(TextAsset)) as TextAsset;
        Count(table != null && Convert.ToBase64String(table.bytes) == Convert.ToBase64String(System.Text.Encoding.UTF8.GetBytes(expected)),
              "the text table " + name + " holds its bytes");
    }

    // The tables read as the game reads them: every entry the builder wrote, under its key.
    void CheckTableEntries()
    {
        var parsed = LocalizationManager.ParseTable(ContentTexts.EnglishTable(), ContentTexts.CommonTable());
        string[] english = ContentTexts.EnglishEntries();
        string[] common = ContentTexts.CommonEntries;
        int found = 0;
        for (int i = 0; i + 1 < english.Length + common.Length; i += 2)
        {
            string key = i < english.Length ? english[i] : common[i - english.Length];
            string text = i < english.Length ? english[i + 1] : common[i + 1 - english.Length];
            string value;
            if (parsed.TryGetValue(key, out value) && value == text)
                ++found;
        }
        Count(found == (english.Length + common.Length) / 2 && parsed.Count == found,
              "the text tables parse into their " + found + " entries");
    }

    void CheckClip(int identifier, float seconds)
    {
        string path = GameNames.Resources.SoundPrefix + GameNames.Sounds.Name(identifier);
        AudioClip clip = Resources.Load(path, typeof(AudioClip)) as AudioClip;
        Count(clip != null && clip.frequency == 22050 && clip.channels == 1 && clip.samples == (int)Math.Round(seconds * 22050, MidpointRounding.AwayFromZero),
              path + " is " + seconds + " s at 22050 Hz");
    }

    void Update()
    {
        if (m_Done || Application.isLoadingLevel)
            return;
        CheckScene(m_Step);
        ++m_Step;
        if (m_Step < GameNames.Scenes.List.Length)
        {
            m_Logged.Clear();
            // A scene's game scripts may keep objects across loads (the loader does): each scene is checked
            // alone, so whatever is left of this one goes with it.
            foreach (GameObject each in FindObjectsOfType(typeof(GameObject)))
                if (each != gameObject && each.transform.parent == null)
                    Destroy(each);
            Application.LoadLevel(GameNames.Scenes.List[m_Step]);
            return;
        }
        m_Done = true;
        Debug.Log("Content probe: " + m_Passed + " passed, " + m_Failed + " failed");
    }

    void CheckScene(int index)
    {
        string name = GameNames.Scenes.List[index];
        Count(Check.Equal(index, Application.loadedLevel, name + " index"), name + " loads at its index");
        Count(Check.Equal(name, Application.loadedLevelName, name + " name"), name + " loads by name");
        foreach (string logged in m_Logged)
            Count(false, name + " logged " + logged);
        if (name == GameNames.Scenes.Floor)
        {
            CheckClips(GameNames.Children.Gate, 1.0f, GameNames.Clips.GateArrive, GameNames.Clips.GateLeave,
                       GameNamesFloorCore.Clips.GateThird);
            CheckIntro();
            CheckSpots();
        }
        if (name == GameNames.Scenes.Overlay)
            CheckOverlay();
        else if (name == GameNames.Scenes.Loader)
            CheckLoader();
        else
        {
            Camera main = Camera.main;
            Count(main != null && (main.cullingMask & (1 << GameNames.Layers.Overlay)) == 0,
                  name + "'s main camera leaves the overlay's layer out");
        }
        CheckQueues(name);
        if (name == GameNames.GameTypes.MiniSteps)
            CheckUnblendedPieces();
        if (name == GameNames.GameTypes.MiniCookieBox)
            CheckCookiePairs();
        if (name == GameNames.GameTypes.MiniFalling)
            CheckFalling();
        if (name == GameNames.GameTypes.MiniPizza)
            CheckSpreadArea(151, 0.2f);
        if (name == GameNames.GameTypes.MiniLeverSpread)
            CheckSpreadArea(41, 0.8f);
        Dictionary<string, int> counts = new Dictionary<string, int>();
        foreach (GameObject each in FindObjectsOfType(typeof(GameObject)))
        {
            // The probe's own object stays from the first scene on.
            if (each == gameObject && index > 0)
                continue;
            // What the scene's scripts made from prefabs at start (the serving scene's animal and dish) is
            // not in the build.
            if (each.transform.root.name.EndsWith("(Clone)"))
                continue;
            // The overlay a game loads beside itself at start is checked as a scene of its own.
            if (name != GameNames.Scenes.Overlay && each.layer == GameNames.Layers.Overlay)
                continue;
            Add(counts, "GameObject");
            foreach (Component component in each.GetComponents(typeof(Component)))
            {
                // The tilt painter and a drifting object add their own audio source at start.
                if (component is AudioSource && (each.GetComponent<TiltPainter>() != null || each.GetComponent<DriftingObject>() != null))
                    continue;
                Add(counts, component.GetType().Name);
            }
        }
        Dictionary<string, int> expected;
        if (!m_Manifest.TryGetValue(name, out expected))
        {
            Count(false, name + " is in the manifest");
            return;
        }
        foreach (KeyValuePair<string, int> entry in expected)
        {
            int found;
            string managedName;
            counts.TryGetValue(ManagedNames.TryGetValue(entry.Key, out managedName) ? managedName : entry.Key, out found);
            Count(found == entry.Value, name + ": " + entry.Value + " " + entry.Key + ", found " + found);
        }
    }

    static Transform SceneChild(string path)
    {
        GameObject root = GameObject.Find(Application.loadedLevelName);
        return root != null ? root.transform.Find(path) : null;
    }

    // Large quads on opaque atlas cells draw through the opaque material (the floor's page background, every
    // title), and nothing else does: the labels, the small quads and the animated sprites stay blended. The
    // tilt painters draw opaque too.
    void CheckQueues(string name)
    {
        if (name != GameNames.Scenes.Loader)
        {
            Transform title = SceneChild(GameNames.Children.Title);
            Count(title != null && title.renderer != null && title.renderer.sharedMaterial.name == OpaqueMaterialName,
                  name + "'s title draws opaque");
            Transform label = SceneChild(GameNames.Children.Label);
            Count(label != null && label.renderer != null && label.renderer.sharedMaterial.renderQueue > OpaqueQueueEnd,
                  name + "'s label stays blended");
        }
        if (name == GameNames.Scenes.Floor)
        {
            Transform page = SceneChild(GameNamesFoundations.Children.PageBackground);
            Count(page != null && page.renderer != null && page.renderer.sharedMaterial.name == OpaqueMaterialName,
                  "the floor's page background draws opaque");
        }
        // A tilt painter writes only opaque colours over its opaque paint texture.
        foreach (TiltPainter painter in FindObjectsOfType(typeof(TiltPainter)))
            Count(painter.renderer != null && painter.renderer.sharedMaterial.renderQueue == OpaqueQueue,
                  name + "'s painter \"" + painter.name + "\" draws opaque");
        int opaque = 0;
        foreach (Renderer each in FindObjectsOfType(typeof(Renderer)))
        {
            if (each.gameObject.layer == GameNames.Layers.Overlay && name != GameNames.Scenes.Overlay)
                continue;
            Material material = each.sharedMaterial;
            // Only the step scene's spawned pieces draw unblended, none of a scene's own objects.
            Count(material == null || material.name != UnblendedMaterialName, name + ": \"" + each.name + "\" does not draw unblended");
            // The game's own opaque shaders (the crank's progress) are not the atlas's quads.
            if (material == null || material.name != OpaqueMaterialName)
                continue;
            ++opaque;
            MeshFilter filter = each.GetComponent<MeshFilter>();
            Mesh mesh = filter != null ? filter.sharedMesh : null;
            Vector3 size = mesh != null ? mesh.bounds.size : Vector3.zero;
            Count(material.renderQueue == OpaqueQueue && each is MeshRenderer && each.GetComponent<SpriteControl>() == null && mesh != null &&
                  material.mainTexture != null && material.mainTexture.name == AtlasName &&
                  size.x * size.y >= ContentAssets.OpaqueQuadArea - 1e-4f,
                  name + ": \"" + each.name + "\" draws opaque only as a large atlas quad (" + material.name + ", queue " +
                  material.renderQueue + ", " + size.x + " x " + size.y + ")");
            // The opaque material takes the texel alone, so its quads must carry no colour but white.
            Count(mesh != null && WhiteColours(mesh), name + ": \"" + each.name + "\" draws opaque with white vertex colours");
        }
        Count(opaque > 0, name + " draws a quad opaque");
    }

    // The step scene's pieces and their parts draw unblended: in the blended sprites' queue, from the atlas,
    // and only over cells whose every texel is opaque, where a blend would give the texel itself.
    void CheckUnblendedPieces()
    {
        int pieces = 0;
        foreach (string path in new[] { GameNamesSteps.Resources.PieceA, GameNamesSteps.Resources.PieceB })
        {
            GameObject loaded = Resources.Load(path) as GameObject;
            Count(loaded != null, "Resources.Load of " + path);
            if (loaded == null)
                continue;
            foreach (Renderer each in loaded.GetComponentsInChildren<Renderer>(true))
            {
                ++pieces;
                Material drawn = each.sharedMaterial;
                string what = path + "'s \"" + each.name + "\"";
                Count(drawn != null && drawn.name == UnblendedMaterialName && material != null && drawn.renderQueue == material.renderQueue &&
                      drawn.mainTexture == texture, what + " draws unblended in the blended sprites' queue");
                foreach (Rect shown in ShownRects(each))
                    Count(OpaqueTexels(shown), what + " shows only opaque texels in " + shown);
                // The unblended material takes the texel alone: a piece is never tinted.
                SpriteRoot sprite = each.GetComponent<SpriteRoot>();
                MeshFilter filter = each.GetComponent<MeshFilter>();
                Count((sprite == null || sprite.color == Color.white) &&
                      (filter == null || filter.sharedMesh == null || WhiteColours(filter.sharedMesh)),
                      what + " is untinted white");
            }
        }
        Count(pieces == 4, "the pieces and parts drawn unblended: " + pieces);
    }

    // Whether every vertex colour of the mesh is white (a mesh without colours draws white).
    static bool WhiteColours(Mesh mesh)
    {
        foreach (Color colour in mesh.colors)
            if (colour != Color.white)
                return false;
        return true;
    }

    // The atlas rectangles a renderer can show: its sprite's frames, else its mesh's texture coordinates.
    static List<Rect> ShownRects(Renderer shown)
    {
        var rects = new List<Rect>();
        CompositeSpriteControl sprite = shown.GetComponent<CompositeSpriteControl>();
        if (sprite != null && sprite.definitions != null)
        {
            foreach (AnimationDefinition definition in sprite.definitions)
                foreach (SpriteFrameRecord frame in definition.frameRecords)
                    rects.Add(frame.uvRectangle);
            return rects;
        }
        MeshFilter filter = shown.GetComponent<MeshFilter>();
        Vector2[] uv = filter != null && filter.sharedMesh != null ? filter.sharedMesh.uv : new Vector2[0];
        if (uv.Length == 0)
            return rects;
        float left = uv[0].x, bottom = uv[0].y, right = uv[0].x, top = uv[0].y;
        foreach (Vector2 at in uv)
        {
            left = Mathf.Min(left, at.x);
            bottom = Mathf.Min(bottom, at.y);
            right = Mathf.Max(right, at.x);
            top = Mathf.Max(top, at.y);
        }
        rects.Add(Rect.MinMaxRect(left, bottom, right, top));
        return rects;
    }

    bool OpaqueTexels(Rect uv)
    {
        if (texture == null || uv.width <= 0.0f || uv.height <= 0.0f)
            return false;
        int x = Mathf.RoundToInt(uv.xMin * texture.width), y = Mathf.RoundToInt(uv.yMin * texture.height);
        int width = Mathf.RoundToInt(uv.width * texture.width), height = Mathf.RoundToInt(uv.height * texture.height);
        if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > texture.width || y + height > texture.height)
            return false;
        foreach (Color texel in texture.GetPixels(x, y, width, height))
            if (texel.a < 1.0f)
                return false;
        return true;
    }

    // The overlay's camera is no main camera and draws only the overlay's layer, where all of the
    // overlay is; the countdown's variant dishes are named after game types 1 and 0's dishes.
    void CheckOverlay()
    {
        Transform holder = SceneChild(GameNames.Children.OverlayCamera);
        Camera camera = holder != null ? holder.GetComponent<Camera>() : null;
        // (Whether it is off scripts cannot read: a behaviour's enabled flag has no getter.)
        Count(camera != null && holder.gameObject.tag != "MainCamera" && Camera.main == null && camera.clearFlags == CameraClearFlags.Depth &&
              camera.cullingMask == 1 << GameNames.Layers.Overlay, "the overlay's camera draws only the overlay's layer over the scene");
        bool layered = true;
        foreach (GameObject each in FindObjectsOfType(typeof(GameObject)))
            if (each != gameObject && each.layer != GameNames.Layers.Overlay)
                layered = false;
        Count(layered, "all of the overlay is on its layer");
        Count(SceneChild(GameNames.Children.DishDisplay + "/" + GameNames.Dishes.Name(1)) != null &&
              SceneChild(GameNames.Children.DishDisplay + "/" + GameNames.Dishes.Name(0)) != null,
              "the countdown's dishes");
    }

    // The loader brings no camera; its clips lower the curtain from above the view to the view and raise it
    // again, and the curtain starts raised.
    void CheckLoader()
    {
        Count(FindObjectsOfType(typeof(Camera)).Length == 0, "the loader brings no camera");
        Transform curtain = SceneChild(GameNames.Children.Curtain);
        Count(curtain != null && curtain.localPosition.y >= 10.0f, "the loader's curtain starts above the view");
        GameObject root = GameObject.Find(Application.loadedLevelName);
        Animation animation = root != null ? root.GetComponent<Animation>() : null;
        foreach (string clip in new string[] { GameNames.Clips.LoaderClose, GameNames.Clips.LoaderOpen })
        {
            AnimationState state = animation != null ? animation[clip] : null;
            Count(state != null && state.clip != null && state.clip.length > 0.0f, "the loader holds " + clip);
        }
        Count(animation != null && !animation.playAutomatically, "the loader's clips wait for the loader");
    }

    // The falling game's items are direct children of their group, each with a rigid body, a collider and
    // a sound source; baskets 1 to 4 each have a sound source, a spawn point and both looks.
    void CheckFalling()
    {
        Transform group = SceneChild(GameNames.Children.FallingItems);
        bool items = group != null && group.childCount >= 1 && group.GetComponent<AudioSource>() != null;
        for (int i = 0; items && i < group.childCount; ++i)
        {
            Transform item = group.GetChild(i);
            items = item.GetComponent<Rigidbody>() != null && item.GetComponent<Collider>() != null &&
                    item.GetComponent<AudioSource>() != null;
        }
        Count(items, "the falling items are their group's children, each with a body, a collider and a sound");
        for (int id = 1; id <= 4; ++id)
        {
            Transform basket = SceneChild(GameNames.Children.BasketPrefix + id);
            Count(basket != null && basket.GetComponent<AudioSource>() != null &&
                  basket.Find(GameNames.Children.SpawnPoint) != null && basket.Find(GameNames.Children.IdleLook) != null &&
                  basket.Find(GameNames.Children.ActiveLook) != null, "basket " + id);
        }
        Count(SceneChild(GameNames.Children.BasketPrefix + 5) == null && SceneChild(GameNames.Children.BasketPrefix + 0) == null,
              "baskets 1 to 4 only");
        Count(SceneChild(GameNames.Children.GroundLine) != null && SceneChild(GameNames.Children.Ground) != null &&
              SceneChild(GameNames.Children.FinishEffect) != null, "the ground line, the ground and the finishing effect");
    }

    // The floor's waiting spots are numbered from 1 without a gap.
    void CheckSpots()
    {
        Transform spots = SceneChild(GameNames.Children.Spots);
        bool numbered = spots != null && spots.childCount >= 1;
        for (int i = 0; numbered && i < spots.childCount; ++i)
            numbered = spots.GetChild(i).name == GameNames.Children.SpotPrefix + (GameNames.Children.FirstSpotId + i);
        Count(numbered && GameNames.Children.FirstSpotId == 1, "the floor's waiting spots are numbered from 1");
    }

    // At least three pairs; tray i has as many toppings (each with a rigid body and a collider) as cookie i
    // has topping spots, and both are direct children of the scene's root.
    void CheckCookiePairs()
    {
        Count(SceneChild(GameNames.Children.CookieStop) != null && SceneChild(GameNames.Children.TrayStop) != null,
              "the cookies' and trays' stop points");
        int pairs = 0;
        while (SceneChild(GameNames.Children.BigCookiePrefix + (pairs + 1)) != null)
            ++pairs;
        Count(pairs >= 3, "the cookie box has at least three pairs, found " + pairs);
        for (int pair = 1; pair <= pairs; ++pair)
        {
            Transform cookie = SceneChild(GameNames.Children.BigCookiePrefix + pair);
            Transform tray = SceneChild(GameNames.Children.TrayPrefix + pair);
            bool toppings = tray != null && tray.childCount >= 1 && tray.childCount == cookie.childCount;
            for (int i = 0; toppings && i < tray.childCount; ++i)
            {
                Transform topping = tray.GetChild(i);
                toppings = topping.GetComponent<Rigidbody>() != null && topping.GetComponent<Collider>() != null &&
                           cookie.Find(GameNames.Children.ToppingSpotPrefix + (i + 1)) != null;
            }
            Count(toppings, "tray " + pair + " has a topping per spot of cookie " + pair);
        }
    }

    // The spread area's collider holds a grid of at least count points spacing apart.
    void CheckSpreadArea(int count, float spacing)
    {
        Transform area = SceneChild(GameNames.Children.SpreadArea);
        BoxCollider box = area != null ? area.GetComponent<BoxCollider>() : null;
        int grid = box != null ? ((int)(box.size.x / spacing) + 1) * ((int)(box.size.y / spacing) + 1) : 0;
        Count(grid >= count, Application.loadedLevelName + "'s spread area holds " + count + " blobs " + spacing +
                             " apart (a grid of " + grid + ")");
    }

    // The intro holds its closing clip and the clip that holds the title over the floor, which the first
    // visit of a run plays.
    void CheckIntro()
    {
        GameObject root = GameObject.Find(Application.loadedLevelName);
        Transform holder = root != null ? root.transform.Find(GameNames.Children.Intro) : null;
        Animation animation = holder != null ? holder.GetComponent<Animation>() : null;
        Count(animation != null && !animation.playAutomatically && animation.GetClipCount() == 2, "Intro holds 2 clips");
        if (animation == null)
            return;
        AnimationState close = animation[GameNames.Clips.IntroClose];
        AnimationState hold = animation[GameNamesFloorExtras.Clips.Intro];
        Count(close != null && close.clip != null && Mathf.Abs(close.clip.length - 1.5f) < 1e-6f, "Intro holds its closing clip of 1.5 s");
        Count(hold != null && animation.IsPlaying(GameNamesFloorExtras.Clips.Intro), "the first visit holds the title up");
        Count(holder.Find(GameNamesFloorExtras.Children.TitleGroup + "/" + GameNamesFloorExtras.Children.StartButton) != null,
              "the title's start button");
    }

    // The child of the scene's root holds the clips under their names, each of the length, none playing.
    void CheckClips(string child, float length, params string[] clips)
    {
        GameObject root = GameObject.Find(Application.loadedLevelName);
        Transform holder = root != null ? root.transform.Find(child) : null;
        Animation animation = holder != null ? holder.GetComponent<Animation>() : null;
        Count(animation != null && !animation.playAutomatically && !animation.isPlaying &&
              animation.GetClipCount() == clips.Length, child + " holds " + clips.Length + " clips, none playing");
        if (animation == null)
            return;
        foreach (string clip in clips)
        {
            AnimationState state = animation[clip];
            Count(state != null && state.clip != null && Mathf.Abs(state.clip.length - length) < 1e-6f,
                  child + " holds " + clip + " of " + length + " s");
        }
    }

    // Engine classes the manifest names that scripts see through a base class of theirs.
    static readonly Dictionary<string, string> ManagedNames = new Dictionary<string, string> {
        { "EllipsoidParticleEmitter", "ParticleEmitter" },
        { "ParticleRenderer", "Renderer" },
    };

    static void Add(Dictionary<string, int> counts, string key)
    {
        int count;
        counts.TryGetValue(key, out count);
        counts[key] = count + 1;
    }

    static Dictionary<string, Dictionary<string, int>> ReadManifest(string path)
    {
        Dictionary<string, Dictionary<string, int>> scenes = new Dictionary<string, Dictionary<string, int>>();
        Dictionary<string, int> current = null;
        foreach (string line in File.ReadAllLines(path))
        {
            if (line.Length == 0)
                continue;
            if (!line.StartsWith("  "))
            {
                current = new Dictionary<string, int>();
                scenes[line] = current;
                continue;
            }
            string[] parts = line.Trim().Split(' ');
            if (current != null && parts.Length == 2)
                current[parts[0]] = int.Parse(parts[1]);
        }
        return scenes;
    }
}
