using HalvoEngine;

// The placement game's sequence: the cloth is taken and rubbed until the crumbs are gone, the piece goes
// onto the target, then the characters offer the items one at a time, each waited for until it is in its
// slot; after the last a celebration, and three seconds later the floor. Nothing is saved. From floor
// page 2 two items fewer are offered.
public class PlacementStepController : MonoBehaviour
{
    const int SkippedOnPageTwo = 2;
    const float LeaveDelay = 3.0f;

    public ClearingTool clearingTool;
    public TwoClipAnimator helperAnimator;
    public PieceTarget target;
    public SlotGroup slotGroup;
    public ParticleSoundEmitter celebration;
    public SlotItem[] items;
    public PlacementGameStep step;
    public int itemIndex;
    public int itemsSkipped;

    public void Start()
    {
        clearingTool = (ClearingTool)Object.FindObjectOfType(typeof(ClearingTool));
        helperAnimator = (TwoClipAnimator)Object.FindObjectOfType(typeof(TwoClipAnimator));
        target = (PieceTarget)Object.FindObjectOfType(typeof(PieceTarget));
        slotGroup = (SlotGroup)Object.FindObjectOfType(typeof(SlotGroup));
        items = (SlotItem[])Object.FindObjectsOfType(typeof(SlotItem));
        celebration = (ParticleSoundEmitter)Object.FindObjectOfType(typeof(ParticleSoundEmitter));
        if (PlacementHands.CameFromPageTwo())
            itemsSkipped = SkippedOnPageTwo;
        Require(clearingTool, "ClearingTool");
        Require(helperAnimator, "TwoClipAnimator");
        Require(target, "PieceTarget");
        Require(slotGroup, "SlotGroup");
        Require(celebration, "ParticleSoundEmitter");
    }

    // A scene without one of its parts stops at that part's step; the log says which.
    static void Require(Object part, string kind)
    {
        if (part == null)
            Debug.LogError(GameNamesPlacement.Logs.NoPart + kind);
    }

    public void SetStep(PlacementGameStep next)
    {
        Debug.Log(GameNamesPlacement.Logs.Step + next);
        step = next;
    }

    public bool IsClearingDone()
    {
        return GameObject.Find(GameNamesPlacement.Objects.Cleared) == null;
    }

    public void Update()
    {
        switch (step)
        {
            case PlacementGameStep.WaitingForTool:
                if (clearingTool != null && clearingTool.dragging)
                    SetStep(PlacementGameStep.Clearing);
                break;
            case PlacementGameStep.Clearing:
                if (IsClearingDone())
                {
                    SetStep(PlacementGameStep.PlacingPiece);
                    if (clearingTool != null)
                        clearingTool.Remove();
                    if (helperAnimator != null)
                        helperAnimator.PlayFirstClip();
                    if (celebration != null)
                        celebration.EmitBurst();
                }
                break;
            case PlacementGameStep.PlacingPiece:
                if (target != null && target.filled)
                {
                    if (helperAnimator != null)
                        helperAnimator.PlaySecondClip();
                    SetStep(PlacementGameStep.OfferingItem);
                    if (slotGroup != null)
                        slotGroup.ShowSlots();
                }
                break;
            case PlacementGameStep.OfferingItem:
                OfferNextItem();
                break;
            case PlacementGameStep.WaitingForItem:
                // With no item at the index there is nothing to wait for: the count moves on.
                if (itemIndex >= items.Length || items[itemIndex] == null || items[itemIndex].placed)
                    SetStep(PlacementGameStep.Counting);
                break;
            case PlacementGameStep.Counting:
                NextItem();
                break;
            case PlacementGameStep.Celebrating:
                if (celebration != null)
                    celebration.StartEmitting();
                Invoke(GameNamesPlacement.Messages.LeaveScene, LeaveDelay);
                SetStep(PlacementGameStep.Finished);
                break;
        }
    }

    public void OfferNextItem()
    {
        if (itemIndex < items.Length - itemsSkipped)
        {
            SlotItem offered = items[itemIndex];
            Transform holder = offered != null ? offered.transform.parent : null;
            CharacterAnimator character = holder != null ? holder.GetComponent<CharacterAnimator>() : null;
            if (character != null)
            {
                character.enabled = true;
                character.ReactAndResumeIdle();
            }
        }
        SetStep(PlacementGameStep.WaitingForItem);
    }

    public void NextItem()
    {
        ++itemIndex;
        if (itemIndex < items.Length - itemsSkipped)
            SetStep(PlacementGameStep.OfferingItem);
        else
            SetStep(PlacementGameStep.Celebrating);
    }

    public void LeaveScene()
    {
        SceneLoader.Load(GameNames.Scenes.Floor);
    }
}
