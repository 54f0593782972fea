using HalvoEngine;

// The decorate-and-bake scene's steps: each item in turn lands, is decorated, cooked in the machine and
// taken by the receiver; then the celebration and the floor, nothing saved.
public class PlacementSceneDirector : MonoBehaviour
{
    public const float EndDelay = 3.0f;
    const SoundBehavior.SoundEnum DecorateSound = SoundBehavior.SoundEnum.Sound37;

    public SoundBehavior soundPlayer;
    public CookingMachine machine;
    public ReceivingCharacter receiver;
    public BoundsPlacementGame[] items;
    public ParticleSoundEmitter finishEffect;
    public PlacementStep step;
    public int currentIndex = -1;
    public int itemCount;

    public void Start()
    {
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        Object[] found = Object.FindObjectsOfType(typeof(BoundsPlacementGame));
        items = new BoundsPlacementGame[found.Length];
        for (int i = 0; i < found.Length; ++i)
            items[i] = (BoundsPlacementGame)found[i];
        machine = (CookingMachine)Object.FindObjectOfType(typeof(CookingMachine));
        receiver = (ReceivingCharacter)Object.FindObjectOfType(typeof(ReceivingCharacter));
        finishEffect = (ParticleSoundEmitter)Object.FindObjectOfType(typeof(ParticleSoundEmitter));
        itemCount = items.Length;
        NextItem();
    }

    // Every found item is treated, the last one too.
    public void NextItem()
    {
        currentIndex = currentIndex + 1;
        if (currentIndex < itemCount)
        {
            items[currentIndex].Activate();
            SetStep(PlacementStep.WaitLanding);
        }
        else
        {
            SetStep(PlacementStep.AllDone);
        }
    }

    public void SetStep(PlacementStep next)
    {
        Debug.Log(GameNamesDecorate.Logs.Step + next.ToString());
        step = next;
        if (next == PlacementStep.WaitDecorated)
            soundPlayer.PlayOneShot(DecorateSound);
    }

    BoundsPlacementGame Current
    {
        get { return items[currentIndex]; }
    }

    public void Update()
    {
        switch (step)
        {
            case PlacementStep.WaitLanding:
                if (Current.IsLanded())
                    SetStep(PlacementStep.WaitDecorated);
                break;
            case PlacementStep.WaitDecorated:
                if (Current.HasEnoughDabs())
                {
                    SetStep(PlacementStep.Baking);
                    machine.StartMachine();
                }
                break;
            case PlacementStep.Baking:
                WatchMachine();
                break;
            case PlacementStep.Delivering:
                WatchDelivery();
                break;
            case PlacementStep.AllDone:
                Invoke(GameNames.Messages.LeaveScene, EndDelay);
                finishEffect.StartEmitting();
                SetStep(PlacementStep.Finished);
                break;
        }
    }

    public void WatchMachine()
    {
        BoundsPlacementGame item = Current;
        if (item.IsCooked())
        {
            machine.StopMachine();
            receiver.PlayReady();
            SetStep(PlacementStep.Delivering);
        }
        machine.UpdateMachine(item.IsInMachine());
    }

    public void WatchDelivery()
    {
        BoundsPlacementGame item = Current;
        float x = item.transform.position.x;
        float r = receiver.transform.position.x;
        float w = receiver.collider.bounds.size.x;
        if (x < r + w / 1.5f)
        {
            item.MarkDelivered();
            item.transform.parent = receiver.transform;
            receiver.Accept();
            NextItem();
        }
    }

    public void LeaveScene()
    {
        SceneLoader.Load(GameNames.Scenes.Floor);
    }
}
