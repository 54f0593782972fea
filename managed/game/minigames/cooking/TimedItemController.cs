using HalvoEngine;

// The cooking station: takes the poured pieces and the utensil, and cooks through timed stages while the
// start button is held. All thresholds count from the one start time of stage 1; a pause moves that start
// forward by the paused time.
public class TimedItemController : MonoBehaviour
{
    public const int Idle = 0;
    public const int Starting = 1;
    public const int FirstWait = 2;
    public const int SecondWait = 3;
    public const int ThirdWait = 4;
    public const int FourthWait = 5;
    public const int Done = 6;
    public const int Paused = 7;

    public const float FirstThreshold = 1.0f;
    public const float SecondThreshold = 3.0f;
    public const float ThirdThreshold = 5.0f;
    public const float FourthThreshold = 7.0f;
    public const float LandingSoundDelay = 0.4f;
    public const float DropSpread = 2.0f;

    const SoundBehavior.SoundEnum CookingSound = SoundBehavior.SoundEnum.Sound34;
    const SoundBehavior.SoundEnum LandingSound = SoundBehavior.SoundEnum.Sound30;

    public SoundBehavior soundPlayer;
    public Transform dropArea;
    public Transform utensilSlot;
    public StationContents contents;
    public StationLid lid;
    public StationStageDisplay stageDisplay;
    public KindPieceSpawner spawner;
    public StationEffectGroup effects;
    public int stage;
    public bool loopSoundArmed;
    public bool contentsIn;
    public bool introDone;
    public bool started;
    public bool finished;
    public bool loopSoundRestarted;
    public int kind;
    public float stageStartTime;
    public float pauseTime;
    public bool pauseRequested;
    public int stageBeforePause;

    public void Start()
    {
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        Transform own = transform;
        dropArea = own.FindChild(GameNamesCooking.Children.DropArea);
        utensilSlot = own.FindChild(GameNamesCooking.Children.UtensilSlot);
        contents = GetComponentInChildren<StationContents>();
        lid = GetComponentInChildren<StationLid>();
        stageDisplay = GetComponentInChildren<StationStageDisplay>();
        spawner = GetComponentInChildren<KindPieceSpawner>();
        effects = GetComponentInChildren<StationEffectGroup>();
        // The release of the held start button pauses the station: its dispatcher tells this object too.
        var button = (StationStartButton)Object.FindObjectOfType(typeof(StationStartButton));
        if (button != null)
        {
            InputDispatcher key = button.GetComponent<InputDispatcher>();
            if (key != null)
                InputDispatcher.Subscribe(key, gameObject);
        }
    }

    public void Update()
    {
        if (stage == Starting)
        {
            if (!soundPlayer.IsPlaying())
            {
                Debug.Log(GameNamesCooking.Logs.CookingSound);
                soundPlayer.Play(CookingSound);
            }
            stage = FirstWait;
            stageDisplay.ShowIntroLoop();
            contents.AnimatePieces();
            kind = contents.kind;
            stageStartTime = Time.time;
        }
        if (stage == FirstWait)
        {
            if (!StageTimeElapsed(FirstThreshold))
                return;
            spawner.spawning = true;
            spawner.kind = kind;
            stageDisplay.ShowStage(0, kind);
            stage = SecondWait;
        }
        if (stage == SecondWait)
        {
            if (!StageTimeElapsed(SecondThreshold))
                return;
            contents.DestroyPieces();
            stageDisplay.ShowStage(1, kind);
            stage = ThirdWait;
            soundPlayer.Stop();
        }
        if (stage == ThirdWait)
        {
            ApplyPendingPause();
            if (!loopSoundRestarted)
            {
                soundPlayer.Stop();
                loopSoundRestarted = true;
            }
            if (!StageTimeElapsed(ThirdThreshold))
                return;
            stageDisplay.ShowStage(2, kind);
            stage = FourthWait;
        }
        if (stage == FourthWait)
        {
            ApplyPendingPause();
            if (!StageTimeElapsed(FourthThreshold))
                return;
            spawner.spawning = false;
            spawner.kind = kind;
            stageDisplay.PauseStage(kind);
            stage = Done;
        }
        if (stage == Done)
        {
            started = false;
            finished = true;
        }
    }

    public bool IsFinished() { return finished; }
    public bool IsStarted() { return started; }
    public void SetContentsIn(bool value) { contentsIn = value; }
    public bool IsContentsIn() { return contentsIn; }
    public void SetIntroDone(bool value) { introDone = value; }
    public bool IsIntroDone() { return introDone; }
    public bool IsLidClosed() { return lid.IsClosed(); }

    // Keeps the cooking sound going once armed; true when more than the seconds have passed since stage 1.
    public bool StageTimeElapsed(float seconds)
    {
        if (!loopSoundArmed)
        {
            soundPlayer.Stop();
            loopSoundArmed = true;
        }
        if (!soundPlayer.IsPlaying() && loopSoundArmed)
            soundPlayer.Play(CookingSound);
        return Time.time - stageStartTime > seconds;
    }

    // Only x and y of the position count.
    public bool IsInsideDropArea(Vector3 position)
    {
        Bounds area = dropArea.collider.bounds;
        return area.Contains(new Vector3(position.x, position.y, dropArea.position.z));
    }

    public void AcceptPiece(GameObject piece)
    {
        Invoke(GameNamesCooking.Messages.PlayLandingSound, LandingSoundDelay);
        Transform placed = piece.transform;
        placed.position = RandomDropPoint();
        placed.parent = contents.transform;
    }

    public Vector3 GetUtensilSlotPosition()
    {
        return utensilSlot.position;
    }

    public Vector3 RandomDropPoint()
    {
        float r = Random.Range(-DropSpread, DropSpread);
        return contents.transform.position + new Vector3(r, 0.0f, 0.0f);
    }

    public void PlayLandingSound()
    {
        soundPlayer.PlayOneShot(LandingSound);
    }

    public void StartEffects()
    {
        effects.ShowAndPlay();
        stageDisplay.PlayIntro();
    }

    public void CloseLidSoon()
    {
        lid.ScheduleClose();
    }

    public void Press()
    {
        if (!contentsIn || !IsLidClosed())
            return;
        if (!started)
        {
            started = true;
            stage = Starting;
        }
        Resume();
    }

    public void OnPressEnded()
    {
        RequestPause();
    }

    public void RequestPause()
    {
        if (stage == ThirdWait || stage == FourthWait)
        {
            soundPlayer.Stop();
            MarkPauseTime();
            stageBeforePause = stage;
            stage = Paused;
            stageDisplay.PauseStage(kind);
            spawner.spawning = false;
            spawner.kind = kind;
        }
        pauseRequested = true;
    }

    public void ApplyPendingPause()
    {
        if (pauseRequested)
            RequestPause();
    }

    public void Resume()
    {
        pauseRequested = false;
        if (stage != Paused)
            return;
        ShiftStageStart();
        stage = stageBeforePause;
        stageDisplay.ResumeStage(kind);
        spawner.spawning = true;
        spawner.kind = kind;
    }

    public void MarkPauseTime()
    {
        pauseTime = Time.time;
    }

    public void ShiftStageStart()
    {
        stageStartTime = stageStartTime + Time.time - pauseTime;
    }
}
