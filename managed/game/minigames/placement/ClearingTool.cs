using HalvoEngine;

// The cloth: taken from its character and rubbed about; every frame the pointer moves counts, and after
// more than twenty of them the cloth takes its next look, twice. What it rubs away its body knocks off.
public class ClearingTool : MonoBehaviour
{
    const SoundBehavior.SoundEnum RubSound = SoundBehavior.SoundEnum.Sound59;
    const int LastStage = 2;

    public SoundBehavior sound;
    public bool dragging;
    public bool detached;
    public Vector3 lastPointer;
    public int moveCount;
    public int stage;
    public int movesPerStage;

    public ClearingTool()
    {
        movesPerStage = 20;
    }

    public void Start()
    {
        lastPointer = Vector3.zero;
        sound = PlacementHands.FindSound();
    }

    public void OnPressBegan()
    {
        dragging = true;
        DetachFromCharacter();
    }

    public void DetachFromCharacter()
    {
        detached = HeldItem.Detach(transform, detached);
    }

    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
        {
            Rub();
        }
        else if (Input.GetMouseButtonUp(0))
        {
            dragging = false;
            if (sound != null)
                sound.Stop();
        }
    }

    public void Rub()
    {
        Vector3 w = PlacementHands.Pointer();
        PlacementHands.Follow(transform, w);
        if (w != lastPointer)
        {
            if (sound != null && !sound.IsPlaying())
                sound.Play(RubSound);
            ++moveCount;
        }
        lastPointer = w;
        if (moveCount > movesPerStage)
            NextStage();
    }

    public void NextStage()
    {
        if (stage < LastStage)
        {
            SpriteControl look = GetComponent<SpriteControl>();
            if (look != null)
                look.PlayAnimationAt(0, stage);
            ++stage;
        }
        moveCount = 0;
    }

    public void Remove()
    {
        if (sound != null)
            sound.Stop();
        Object.Destroy(gameObject);
    }
}
