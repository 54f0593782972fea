using HalvoEngine;

// The result overlay's presentation: the finished dish waits in the cooking machine until the start button
// is pressed, cooks through its stages while a six-second timer runs down, then the scene celebrates,
// saves the served customer's progress and goes on to the serving scene.
public class ResultCountdown : MonoBehaviour
{
    public enum Variant
    {
        DishZero = 0,
        DishOne = 1,
    }

    public enum Step
    {
        Waiting = 0,
        Starting = 1,
        Running = 2,
        StageOne = 3,
        StageTwo = 4,
        Finished = 5,
    }

    const int StageOneSeconds = 4;
    const int StageTwoSeconds = 2;
    const float EndDelay = 3.0f;
    const float CelebrateDelay = 0.5f;
    const SoundBehavior.SoundEnum StageSound = SoundBehavior.SoundEnum.Sound8;
    const SoundBehavior.SoundEnum DoneSound = SoundBehavior.SoundEnum.Sound10;

    public SoundBehavior sound;
    public ParticleSoundEmitter celebration;
    public CookingDishDisplay dishDisplay;
    public CountdownTimer timer;
    public CountdownStartButton startButton;
    public Transform machine;
    public Transform runningLight;
    public int resultVariant = (int)Variant.DishOne;
    public int step = (int)Step.Waiting;

    public void Start()
    {
        celebration = GetComponent<ParticleSoundEmitter>();
        dishDisplay = (CookingDishDisplay)Object.FindObjectOfType(typeof(CookingDishDisplay));
        timer = (CountdownTimer)Object.FindObjectOfType(typeof(CountdownTimer));
        startButton = (CountdownStartButton)Object.FindObjectOfType(typeof(CountdownStartButton));
        machine = transform.Find(GameNames.Children.Machine);
        runningLight = transform.Find(GameNames.Children.RunningLight);
        SetRunning(false);
        ShowVariant(resultVariant);
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void ShowVariant(int v)
    {
        if (v == (int)Variant.DishZero)
            dishDisplay.ShowDishZero(true);
        else if (v == (int)Variant.DishOne)
            dishDisplay.ShowDishOne(true);
    }

    public void SetRunning(bool on)
    {
        runningLight.GetComponent<Renderer>().enabled = on;
        SpriteControl sprite = machine.GetComponent<SpriteControl>();
        if (on)
            sprite.PlayAnimation(0);
        else
            sprite.Refresh();
    }

    public bool CountdownAtMost(int n)
    {
        return timer.GetSeconds() <= n;
    }

    public void StartCooking()
    {
        step = (int)Step.Starting;
    }

    public void Update()
    {
        switch ((Step)step)
        {
            case Step.Starting:
                timer.StartCountdown();
                startButton.SetAnimating(true);
                SetRunning(true);
                dishDisplay.SetPhase(0);
                step = (int)Step.Running;
                break;
            case Step.Running:
                if (CountdownAtMost(StageOneSeconds))
                {
                    if (!sound.IsPlaying())
                        sound.Play(StageSound);
                    dishDisplay.SetPhase(1);
                    step = (int)Step.StageOne;
                }
                break;
            case Step.StageOne:
                if (CountdownAtMost(StageTwoSeconds))
                {
                    dishDisplay.SetPhase(2);
                    step = (int)Step.StageTwo;
                }
                break;
            case Step.StageTwo:
                if (CountdownAtMost(0))
                {
                    step = (int)Step.Finished;
                    Invoke(GameNames.Messages.EndGame, EndDelay);
                    sound.Play(DoneSound);
                    Invoke(CelebrateMessage, CelebrateDelay);
                }
                break;
            case Step.Finished:
                SetRunning(false);
                startButton.SetAnimating(false);
                break;
        }
    }

    const string CelebrateMessage = "Celebrate";

    public void Celebrate()
    {
        celebration.StartEmitting();
    }

    public void EndGame()
    {
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }
}
