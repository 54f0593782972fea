using HalvoEngine;

// The serving scene: the served customer's animal sits at the table with the dish of its game type; once
// the food reaches the mouth and the chewing is over the scene celebrates and, 4 s later, goes back to the
// floor. Gravity is stronger here while the scene runs.
public class EatingGameController : MonoBehaviour
{
    const float LeaveDelay = 4.0f;
    const SoundBehavior.SoundEnum FinishSound = SoundBehavior.SoundEnum.Sound51;

    static readonly Vector3 SceneGravity = new Vector3(0.0f, -40.0f, 0.0f);
    static readonly Vector3 StandardGravity = new Vector3(0.0f, -9.81f, 0.0f);

    public GameObject holderPrefabA;
    public GameObject holderPrefabB;
    public EatingCharacter character;
    public CrumbBurst crumbs;
    public CelebrationEmitters celebrationEmitters;
    public SoundBehavior sound;
    public bool finishSoundPlayed;
    public EatingStep step;

    // Times the serving scene has been left in this run; never reset.
    public static int roundsPlayed;

    // A resource was missing and the leave is already on its way.
    bool leavingEarly;

    public void Start()
    {
        Physics.gravity = SceneGravity;
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        crumbs = (CrumbBurst)Object.FindObjectOfType(typeof(CrumbBurst));
        celebrationEmitters = (CelebrationEmitters)Object.FindObjectOfType(typeof(CelebrationEmitters));
        SpawnCharacter();
        SpawnDish();
    }

    public void Update()
    {
        switch (step)
        {
            case EatingStep.WaitForBite:
                if (character.IsHit())
                    SetStep((int)EatingStep.Chewing);
                break;
            case EatingStep.Chewing:
                if (character.IsFinished())
                {
                    celebrationEmitters.EmitAll();
                    SetStep((int)EatingStep.Celebrate);
                }
                break;
            case EatingStep.Celebrate:
                if (!sound.IsPlaying() && !finishSoundPlayed)
                {
                    sound.PlayOneShot(FinishSound);
                    finishSoundPlayed = true;
                }
                Invoke(GameNames.Messages.LeaveScene, LeaveDelay);
                SetStep((int)EatingStep.Done);
                break;
        }
    }

    public void LeaveScene()
    {
        roundsPlayed = roundsPlayed + 1;
        Physics.gravity = StandardGravity;
        SceneLoader.Load(GameNames.Scenes.Floor);
    }

    public void SetStep(int s)
    {
        EatingStep next = (EatingStep)s;
        Debug.Log(GameNamesServing.Logs.Step + next.ToString());
        step = next;
    }

    public void SpawnCharacter()
    {
        string path = CharacterPath(SavedGameState.Instance.AnimalType);
        GameObject prefab = Resources.Load(path) as GameObject;
        if (prefab == null)
        {
            SkipMissing(path);
            return;
        }
        Object.Instantiate(prefab);
        character = (EatingCharacter)Object.FindObjectOfType(typeof(EatingCharacter));
        if (character == null)
        {
            SkipMissing(path);
            return;
        }
        character.AttachCrumbs();
    }

    public void SpawnDish()
    {
        SavedGameState state = SavedGameState.Instance;
        bool special;
        string path = DishPath((int)state.GameType, state.MiniGameResult, out special);
        Debug.Log(GameNamesServing.Logs.DishPath + path);
        GameObject prefab = Resources.Load(path) as GameObject;
        Color colour = CrumbColour((int)state.GameType, state.MiniGameResult);
        if (prefab == null)
        {
            crumbs.SetColour(colour);
            SkipMissing(path);
            return;
        }
        var dish = (GameObject)Object.Instantiate(prefab);
        GameObject holderPrefab = special ? holderPrefabB : holderPrefabA;
        if (holderPrefab != null)
        {
            var holder = (GameObject)Object.Instantiate(holderPrefab);
            dish.transform.parent = holder.transform;
        }
        else
        {
            Debug.LogError(GameNamesServing.Logs.MissingHolder + path);
        }
        crumbs.SetColour(colour);
    }

    public static string CharacterPath(MiniGameAnimalType animal)
    {
        return GameNames.Resources.EatingCharacterPrefix + animal.ToString() + GameNames.Resources.EatingCharacterSuffix;
    }

    // The dish's resource path for a game type (and the cooking game's result); special when it sits in the
    // second holder.
    public static string DishPath(int gameType, int result, out bool special)
    {
        const int CookingGame = 4;
        if (gameType == CookingGame)
        {
            special = true;
            return GameNames.Resources.CookedDishPrefix + GameNames.Dishes.CookedName(result);
        }
        string name = GameNames.Dishes.Name(gameType);
        special = name == GameNames.Dishes.Special;
        return GameNames.Resources.DishPrefix + name;
    }

    public static Color CrumbColour(int gameType, int result)
    {
        switch (gameType)
        {
            case 0:
                return Rgba(223, 23, 29);
            case 1:
            case 3:
            case 6:
            case 8:
                return Rgba(255, 208, 29);
            case 2:
                return Rgba(255, 142, 55);
            case 4:
                switch (result)
                {
                    case 0:
                        return Rgba(168, 157, 230);
                    case 1:
                        return Rgba(200, 217, 100);
                    case 2:
                        return Rgba(247, 173, 157);
                    default:
                        return new Color(1.0f, 0.0f, 1.0f, 1.0f);
                }
            case 9:
                return Rgba(135, 90, 63);
            default:
                return Rgba(57, 23, 17);
        }
    }

    static Color Rgba(byte r, byte g, byte b)
    {
        return new Color32(r, g, b, 255);
    }

    // A character or dish the resources lack is no meal: the scene says which path is missing, stops
    // waiting for a bite and goes back to the floor as it would after one.
    void SkipMissing(string path)
    {
        Debug.LogError(GameNamesServing.Logs.MissingResource + path + GameNamesServing.Logs.MissingResourceEnd);
        if (leavingEarly)
            return;
        leavingEarly = true;
        SetStep((int)EatingStep.Done);
        Invoke(GameNames.Messages.LeaveScene, LeaveDelay);
    }
}
