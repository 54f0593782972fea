using HalvoEngine;

// The steps of the stir-and-serve scene; their names go to the log.
public enum StirAndServeStep
{
    Begin = 0,
    Stirring = 1,
    SwitchToServing = 2,
    Serving = 3,
    Celebrate = 4,
    Leaving = 5
}

// Runs the scene's two phases, each under its own camera: the stirring until the tool is gone, the serving
// until its celebration, then saves and leaves for the meal.
public class StirAndServeDirector : MonoBehaviour
{
    public const float LeaveDelay = 3.0f;

    public GameObject stirCamera;
    public GameObject serveCamera;
    public StirredContents contents;
    public ServingSequencer sequencer;
    public StirAndServeStep step;

    public void Start()
    {
        contents = (StirredContents)Object.FindObjectOfType(typeof(StirredContents));
        sequencer = (ServingSequencer)Object.FindObjectOfType(typeof(ServingSequencer));
    }

    public void Update()
    {
        switch (step)
        {
            case StirAndServeStep.Begin:
                contents.enabled = true;
                ShowStirring();
                SetStep((int)StirAndServeStep.Stirring);
                break;
            case StirAndServeStep.Stirring:
                if (contents.IsToolGone())
                    SetStep((int)StirAndServeStep.SwitchToServing);
                break;
            case StirAndServeStep.SwitchToServing:
                contents.enabled = false;
                sequencer.enabled = true;
                ShowServing();
                SetStep((int)StirAndServeStep.Serving);
                break;
            case StirAndServeStep.Serving:
                if (sequencer.IsCelebrating())
                    SetStep((int)StirAndServeStep.Celebrate);
                break;
            case StirAndServeStep.Celebrate:
                Invoke(GameNames.Messages.LeaveScene, LeaveDelay);
                SetStep((int)StirAndServeStep.Leaving);
                break;
        }
    }

    public void SetStep(int n)
    {
        Debug.Log(GameNamesStirServe.Logs.DirectorStep + (StirAndServeStep)n);
        step = (StirAndServeStep)n;
    }

    public void ShowStirring()
    {
        SetCameraActive(stirCamera, true);
        SetCameraActive(serveCamera, false);
    }

    public void ShowServing()
    {
        SetCameraActive(stirCamera, false);
        SetCameraActive(serveCamera, true);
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

    public void LeaveScene()
    {
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }
}
