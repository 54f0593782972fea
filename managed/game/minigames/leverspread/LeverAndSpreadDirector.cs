using HalvoEngine;

// Runs the lever phase, then the spread phase under the second camera; a full spread ends the game with a
// celebration, a save and the serving scene. The scene's strong gravity holds until it leaves.
public class LeverAndSpreadDirector : MonoBehaviour
{
    const SoundBehavior.SoundEnum SpreadPhaseSound = SoundBehavior.SoundEnum.Sound53;
    public const float SwitchDelay = 3.0f;
    public const float LeaveDelay = 3.0f;
    public const string SwitchToSpreadingMessage = nameof(SwitchToSpreading);
    public static readonly Vector3 SceneGravity = new Vector3(0.0f, -150.0f, 0.0f);
    public static readonly Vector3 StandardGravity = new Vector3(0.0f, -9.81f, 0.0f);

    public const int Starting = 0;
    public const int Levering = 1;
    public const int WaitingForSpread = 2;
    public const int Spreading = 3;
    public const int Celebrating = 4;
    public const int Leaving = 5;

    public FreeFallItem freeFallItem;
    public SoundEffectItem lever;
    public ParentingDragItem spreader;
    public ParticleSoundEmitter celebration;
    public Camera leverCamera;
    public Camera spreadCamera;
    public SoundBehavior sound;
    public int state;

    public void Start()
    {
        Physics.gravity = SceneGravity;
        lever = (SoundEffectItem)Object.FindObjectOfType(typeof(SoundEffectItem));
        freeFallItem = (FreeFallItem)Object.FindObjectOfType(typeof(FreeFallItem));
        spreader = (ParentingDragItem)Object.FindObjectOfType(typeof(ParentingDragItem));
        celebration = GameObject.Find(GameNames.Children.Celebration).GetComponent<ParticleSoundEmitter>();
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        switch (state)
        {
            case Starting:
                state = Levering;
                break;
            case Levering:
                if (lever.Done)
                {
                    state = WaitingForSpread;
                    Invoke(SwitchToSpreadingMessage, SwitchDelay);
                }
                break;
            case Spreading:
                if (spreader.IsFull())
                {
                    Object.Destroy(spreader.gameObject);
                    state = Celebrating;
                    celebration.StartEmitting();
                }
                break;
            case Celebrating:
                Invoke(GameNames.Messages.LeaveScene, LeaveDelay);
                state = Leaving;
                break;
        }
    }

    // A camera switched on takes the presses' rays.
    public void SetCameraActive(Camera view, bool on)
    {
        view.enabled = on;
        if (on)
            InputDispatcher.RayCamera = view;
    }

    public void ShowSpreading()
    {
        SetCameraActive(leverCamera, false);
        SetCameraActive(spreadCamera, true);
    }

    public void SwitchToSpreading()
    {
        ShowSpreading();
        freeFallItem.enabled = false;
        lever.enabled = false;
        lever.StopParticles();
        state = Spreading;
        sound.PlayOneShot(SpreadPhaseSound);
    }

    public void LeaveScene()
    {
        Physics.gravity = StandardGravity;
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }
}
