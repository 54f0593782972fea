using HalvoEngine;

// Runs the kitchen's two stages in turn, each under its own camera, then saves and leaves for the meal.
public class TwoStageController : MonoBehaviour
{
    const SoundBehavior.SoundEnum SecondStageSound = SoundBehavior.SoundEnum.Sound17;
    public const float SecondStageDelay = 3.0f;
    public const float EndDelay = 3.5f;
    public const string BeginSecondStageMessage = "BeginSecondStage";

    public SoundBehavior sound;
    public GameObject firstStageCamera;
    public GameObject secondStageCamera;
    public SlicingStage slicingStage;
    public PotStage potStage;
    public int state;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        slicingStage = (SlicingStage)Object.FindObjectOfType(typeof(SlicingStage));
        potStage = (PotStage)Object.FindObjectOfType(typeof(PotStage));
    }

    public void Update()
    {
        switch (state)
        {
            case 0:
                slicingStage.enabled = true;
                ShowFirstStage();
                state = 1;
                break;
            case 1:
                if (slicingStage.IsDone())
                {
                    Invoke(BeginSecondStageMessage, SecondStageDelay);
                    state = 5;
                }
                break;
            case 2:
                slicingStage.enabled = false;
                potStage.enabled = true;
                ShowSecondStage();
                state = 3;
                break;
            case 3:
                if (potStage.IsDone())
                    state = 4;
                break;
            case 4:
                Invoke(GameNames.Messages.EndGame, EndDelay);
                state = 5;
                break;
        }
    }

    public void BeginSecondStage()
    {
        sound.PlayOneShot(SecondStageSound);
        state = 2;
    }

    public void EndGame()
    {
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }

    public void ShowFirstStage()
    {
        SetCameraActive(firstStageCamera, true);
        SetCameraActive(secondStageCamera, false);
    }

    public void ShowSecondStage()
    {
        SetCameraActive(firstStageCamera, false);
        SetCameraActive(secondStageCamera, true);
    }

    // The camera and its listener go on and off together; a camera switched on takes the presses' rays.
    public void SetCameraActive(GameObject cameraObject, bool on)
    {
        Camera view = cameraObject.camera;
        view.enabled = on;
        AudioListener listener = cameraObject.GetComponent<AudioListener>();
        if (listener != null)
            listener.enabled = on;
        if (on)
            InputDispatcher.RayCamera = view;
    }
}
