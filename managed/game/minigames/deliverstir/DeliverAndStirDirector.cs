using HalvoEngine;

// The deliver-and-stir scene's two phases: the delivery under its camera, then the two stirring tools under
// the other; a celebration, and three seconds later the save and the way to the meal.
public class DeliverAndStirDirector : MonoBehaviour
{
    public enum DeliverAndStirStep
    {
        Delivering = 0,
        Stirring = 1,
        Celebrating = 2,
        Leaving = 3,
    }

    public const float LeaveDelay = 3.0f;

    public GameObject deliveryCamera;
    public GameObject stirCamera;
    public DeliverySequencer delivery;
    public ToolSequencer tools;
    public ParticleSoundEmitter celebration;
    public DeliverAndStirStep step;

    public void Start()
    {
        delivery = (DeliverySequencer)Object.FindObjectOfType(typeof(DeliverySequencer));
        tools = (ToolSequencer)Object.FindObjectOfType(typeof(ToolSequencer));
    }

    public void Update()
    {
        switch (step)
        {
            case DeliverAndStirStep.Delivering:
                if (delivery.finished)
                {
                    ShowStirring();
                    SetStep((int)DeliverAndStirStep.Stirring);
                }
                break;
            case DeliverAndStirStep.Stirring:
                if (tools.done)
                {
                    celebration.StartEmitting();
                    SetStep((int)DeliverAndStirStep.Celebrating);
                }
                break;
            case DeliverAndStirStep.Celebrating:
                Invoke(GameNames.Messages.LeaveScene, LeaveDelay);
                SetStep((int)DeliverAndStirStep.Leaving);
                break;
        }
    }

    public void LeaveScene()
    {
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }

    public void SetStep(int n)
    {
        Debug.Log(GameNamesDeliverStir.Logs.DirectorStep + ((DeliverAndStirStep)n).ToString());
        step = (DeliverAndStirStep)n;
    }

    public void ShowStirring()
    {
        SetCameraActive(stirCamera, true);
        SetCameraActive(deliveryCamera, false);
        tools.enabled = true;
    }

    // The camera's listener goes with it: only the camera in use hears; the camera switched on takes the
    // presses' rays.
    public void SetCameraActive(GameObject cameraObject, bool on)
    {
        Camera view = cameraObject.camera;
        view.enabled = on;
        cameraObject.GetComponent<AudioListener>().enabled = on;
        if (on)
            InputDispatcher.RayCamera = view;
    }
}
