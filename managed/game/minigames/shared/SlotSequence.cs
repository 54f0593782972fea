using HalvoEngine;

// Shows its slots one at a time in index order once its gate piece is gone; when the last is filled the
// slots go, the final piece animates, the sequence turns a quarter and the final piece's behaviours wake.
public class SlotSequence : MonoBehaviour
{
    public const int WaitingForGate = 0;
    public const int ShowingNext = 1;
    public const int WaitingForFill = 2;
    public const int WaitingForFinal = 3;
    public const float TurnSeconds = 1.0f;

    public Transform finalPiece;
    public Transform gatePiece;
    public FillSlot[] slots;
    public FillSlot currentSlot;
    public int state;
    public int slotIndex;
    public bool completed;

    public void Start()
    {
        finalPiece = transform.FindChild(GameNamesSlots.Children.FinalPiece);
        gatePiece = transform.FindChild(GameNamesSlots.Children.GatePiece);
        slots = GetComponentsInChildren<FillSlot>(true);
    }

    public void Update()
    {
        if (state == WaitingForGate && IsGateGone())
            state = ShowingNext;
        if (state == ShowingNext)
        {
            currentSlot = FindSlot(slotIndex);
            if (currentSlot == null)
            {
                // A gap in the indices: the slots found so far are all there is.
                Debug.LogError(GameNamesSlots.Logs.NoSlot + slotIndex);
                state = WaitingForFinal;
                AllFilled();
            }
            else
            {
                currentSlot.SetShown(true);
                state = WaitingForFill;
            }
        }
        if (state == WaitingForFill && IsCurrentFilled())
        {
            slotIndex = slotIndex + 1;
            if (slotIndex < slots.Length)
            {
                state = ShowingNext;
            }
            else
            {
                state = WaitingForFinal;
                AllFilled();
            }
        }
        if (state == WaitingForFinal && IsFinalGone())
            Object.Destroy(gameObject);
    }

    public FillSlot FindSlot(int i)
    {
        foreach (FillSlot slot in slots)
            if (slot != null && slot.index == i)
                return slot;
        return null;
    }

    public void AllFilled()
    {
        if (finalPiece != null)
        {
            SpriteControl sprite = finalPiece.GetComponent<SpriteControl>();
            if (sprite != null)
                sprite.PlayAnimation(0);
        }
        foreach (FillSlot slot in slots)
            if (slot != null)
                Object.Destroy(slot.gameObject);
        PropertyTween.StartAmountTweenB(gameObject, PropertyTween.MakeArgs(
            "amount", new Vector3(0.0f, 0.0f, 0.25f), "duration", TurnSeconds,
            "easing", PropertyTween.EaseKind.QuadraticInOut, "onend", GameNames.Messages.OnTurned));
    }

    // The final piece's main behaviour may sit on a part of it (a crank on its handle): the first of each
    // class on the piece or below it wakes.
    public void OnTurned()
    {
        if (finalPiece != null)
        {
            Wake(GameNamesSlots.Behaviours.Main);
            Wake(GameNamesSlots.Behaviours.Stacker);
        }
        completed = true;
    }

    void Wake(string className)
    {
        foreach (MonoBehaviour below in finalPiece.GetComponentsInChildren<MonoBehaviour>(true))
            if (below != null && below.GetType().Name == className)
            {
                below.enabled = true;
                return;
            }
    }

    public bool IsCompleted() { return completed; }

    public bool IsCurrentFilled()
    {
        return currentSlot != null && currentSlot.filled;
    }

    public bool IsGateGone() { return gatePiece == null; }

    public bool IsFinalGone() { return finalPiece == null; }
}
