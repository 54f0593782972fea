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
        Count(own != null && InputDispatcher.IsRegistered(own) && InputDispatcher.DispatcherCount == before + 1,
              "the instance's dispatcher wakes once");
        List<GameObject> subscribers = own != null ? InputDispatcher.GetSubscribers(own) : null;
        Count(subscribers != null && subscribers.Count >= 1 && subscribers[0] == made, "its own object subscribes first");
        Count(made != null && made.transform.Find(GameNames.Children.OrderBubble + "/" + GameNames.Children.Icon) != null,
              "children by name");
        if (made != null)
            DestroyImmediate(made);
    }

    // Assets by name: the tables' bytes, the pictures' sizes and colours, the clips' lengths and rates, the
    // font's glyphs, as the generators made them.
    void CheckResources()
    {
        CheckText(GameNames.Texts.English, ContentTexts.EnglishTable());
        CheckText(GameNames.Texts.Common, ContentTexts.CommonTable());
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
        Dictionary<string, int> counts = new Dictionary<string, int>();
        foreach (GameObject each in FindObjectsOfType(typeof(GameObject)))
        {
            // The probe's own object stays from the first scene on.
            if (each == gameObject && index > 0)
                continue;
            Add(counts, "GameObject");
            foreach (Component component in each.GetComponents(typeof(Component)))
                Add(counts, component.GetType().Name);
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
            counts.TryGetValue(entry.Key, out found);
            Count(found == entry.Value, name + ": " + entry.Value + " " + entry.Key + ", found " + found);
        }
    }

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
