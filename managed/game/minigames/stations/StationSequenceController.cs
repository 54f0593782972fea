using HalvoEngine;

// Runs the four stations in turn, each under its own camera, then celebrates, saves and leaves for the meal.
public class StationSequenceController : MonoBehaviour
{
    public enum StationStage
    {
        Crank = 0,
        GravityDrop = 1,
        TiltPainting = 2,
        Final = 3,
        Finale = 4,
        Waiting = 5,
    }

    public const float NextStationDelay = 1.0f;
    public const float LeaveDelay = 3.0f;
    public static readonly Vector3 FinaleOffset = new Vector3(0.0f, 0.0f, 10.0f);
    public const string BeginGravityStationMessage = "BeginGravityStation";
    public const string BeginPaintStationMessage = "BeginPaintStation";
    public const string BeginFinalStationMessage = "BeginFinalStation";
    public const string LeaveSceneMessage = "LeaveScene";

    public ParticleSoundEmitter effect;
    public CrankStation crankStation;
    public GravityDropGame gravityGame;
    public TiltPaintStation paintStation;
    public DeliveryCrankStation finalStation;
    public Camera camera0;
    public Camera camera1;
    public Camera camera2;
    public Camera camera3;
    public StationStage stage;

    public void Start()
    {
        crankStation = (CrankStation)Object.FindObjectOfType(typeof(CrankStation));
        gravityGame = (GravityDropGame)Object.FindObjectOfType(typeof(GravityDropGame));
        paintStation = (TiltPaintStation)Object.FindObjectOfType(typeof(TiltPaintStation));
        finalStation = (DeliveryCrankStation)Object.FindObjectOfType(typeof(DeliveryCrankStation));
        effect = (ParticleSoundEmitter)Object.FindObjectOfType(typeof(ParticleSoundEmitter));
    }

    public void Update()
    {
        switch (stage)
        {
            case StationStage.Crank:
                if (crankStation != null && crankStation.IsDone())
                    WaitThenInvoke(BeginGravityStationMessage);
                break;
            case StationStage.GravityDrop:
                if (gravityGame != null && gravityGame.IsDone())
                    WaitThenInvoke(BeginPaintStationMessage);
                break;
            case StationStage.TiltPainting:
                if (paintStation != null && paintStation.IsDone())
                    WaitThenInvoke(BeginFinalStationMessage);
                break;
            case StationStage.Final:
                if (finalStation != null && finalStation.IsDone())
                    SetStage(StationStage.Finale);
                break;
            case StationStage.Finale:
                if (effect != null)
                {
                    effect.transform.position = camera3.transform.position + FinaleOffset;
                    effect.StartEmitting();
                }
                Invoke(LeaveSceneMessage, LeaveDelay);
                SetStage(StationStage.Waiting);
                break;
        }
    }

    public void SetStage(StationStage next)
    {
        Debug.Log(GameNamesStations.Logs.Stage + next);
        stage = next;
    }

    // A camera switched on takes the presses' rays, so the player presses what the player sees.
    public void SetCameraActive(Camera view, bool on)
    {
        if (view == null)
            return;
        view.enabled = on;
        if (on)
            InputDispatcher.RayCamera = view;
    }

    public void WaitThenInvoke(string method)
    {
        Invoke(method, NextStationDelay);
        SetStage(StationStage.Waiting);
    }

    public void BeginGravityStation()
    {
        if (camera0 != null)
            camera0.enabled = false;
        gravityGame.enabled = true;
        SetStage(StationStage.GravityDrop);
        Screen.autorotateToLandscapeLeft = false;
        Screen.autorotateToLandscapeRight = false;
        SetCameraActive(camera0, false);
        SetCameraActive(camera1, true);
    }

    public void BeginPaintStation()
    {
        gravityGame.enabled = false;
        paintStation.enabled = true;
        SetStage(StationStage.TiltPainting);
        SetCameraActive(camera1, false);
        SetCameraActive(camera2, true);
    }

    public void BeginFinalStation()
    {
        Screen.autorotateToLandscapeLeft = true;
        Screen.autorotateToLandscapeRight = true;
        paintStation.enabled = false;
        finalStation.enabled = true;
        SetStage(StationStage.Final);
        SetCameraActive(camera2, false);
        SetCameraActive(camera3, true);
    }

    public void LeaveScene()
    {
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }
}
