using HalvoEngine;

// The one transition between the game's scenes: closes over the current scene, loads the empty scene,
// then the target, adds the overlay where due and opens again. Started by Load, which sets NextScene and
// adds the loader scene; it keeps itself alive across the loads and destroys itself when open.
public class SceneLoader : MonoBehaviour
{
    const SoundBehavior.SoundEnum SilentSceneSound = SoundBehavior.SoundEnum.Sound86;

    public const int Closing = 0;
    public const int TargetRequested = 1;
    public const int Opening = 3;
    public const int EmptyRequested = 4;
    public const int Done = 5;

    public AudioClip openSound;
    public AudioClip closeSound;
    public int state;

    public static SceneLoader Instance;
    public static string NextScene;

    public static void Load(string scene)
    {
        NextScene = scene;
        Application.LoadLevelAdditive(GameNames.Scenes.Loader);
    }

    public static bool IsIdle
    {
        get { return Instance == null; }
    }

    public void Awake()
    {
        if (Instance != null)
        {
            Object.Destroy(gameObject);
            return;
        }
        Instance = this;
        state = Closing;
        Object.DontDestroyOnLoad(gameObject);
        AudioSource source = audio;
        if (source != null && closeSound != null)
            source.PlayOneShot(closeSound, 1.0f);
        animation.Play(GameNames.Clips.LoaderClose);
    }

    public void Start()
    {
        if (Instance != this)
            return;
        var player = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        if (player != null && !player.IsPlaying())
        {
            Debug.Log(GameNamesFoundations.Logs.LoaderSilent);
            player.Play(SilentSceneSound);
        }
    }

    public void Update()
    {
        if (Instance != this)
            return;
        switch (state)
        {
            case Closing:
                if (!animation.isPlaying)
                {
                    Application.LoadLevel(GameNames.Scenes.Empty);
                    state = EmptyRequested;
                }
                break;
            case EmptyRequested:
                if (!Application.isLoadingLevel)
                {
                    Application.LoadLevel(NextScene);
                    state = TargetRequested;
                }
                break;
            case TargetRequested:
                if (!Application.isLoadingLevel)
                {
                    if (NeedsOverlay(NextScene))
                        Application.LoadLevelAdditive(GameNames.Scenes.Overlay);
                    AudioSource source = audio;
                    if (source != null && openSound != null)
                        source.PlayOneShot(openSound, 1.0f);
                    animation.Play(GameNames.Clips.LoaderOpen);
                    state = Opening;
                }
                break;
            case Opening:
                if (!animation.isPlaying)
                {
                    Object.Destroy(gameObject);
                    state = Done;
                }
                break;
        }
    }

    public void OnDestroy()
    {
        if (Instance == this)
            Instance = null;
    }

    // The floor and the parents' scene have no overlay; every other target gets it.
    public static bool NeedsOverlay(string scene)
    {
        return scene != GameNames.Scenes.Floor && scene != GameNames.Scenes.Parents;
    }
}
