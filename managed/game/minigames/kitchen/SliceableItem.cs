using HalvoEngine;

// An item that loses one step of its length at every cut, laying a slice on its pile each time; used up,
// it hands the tools back to the stage and goes.
public class SliceableItem : MonoBehaviour
{
    const SoundBehavior.SoundEnum FirstItemSound = SoundBehavior.SoundEnum.Sound14;
    const SoundBehavior.SoundEnum OtherItemSound = SoundBehavior.SoundEnum.Sound16;

    public AudioClip cutClip;
    public MeshStretcher stretcher;
    public SoundBehavior sound;
    public SlicerButton button;
    public SlicerBlade blade;
    public float cutStep = 0.05f;
    public float emptyExtent = 0.15f;
    public float extent = 1.0f;
    public bool reverseAtHalf;
    public float halfExtent = 0.5f;
    public bool keepPile;

    // Counts the items used up since the program started; a second play of the scene goes on counting.
    public static int itemNumber = 1;

    // The pile is found once: it may leave the item at the last cut, before the half-way test looks at it.
    SlicePile pile;

    public void Start()
    {
        if (GetComponent<AudioSource>() == null)
            gameObject.AddComponent<AudioSource>();
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        button = (SlicerButton)Object.FindObjectOfType(typeof(SlicerButton));
        blade = (SlicerBlade)Object.FindObjectOfType(typeof(SlicerBlade));
        stretcher = GetComponent<MeshStretcher>();
        pile = GetComponentInChildren<SlicePile>();
        AttachHelpers();
    }

    public void AttachHelpers()
    {
        button.transform.parent = transform;
        blade.transform.parent = transform;
    }

    public void ReleaseHelpers()
    {
        Transform stage = ((SlicingStage)Object.FindObjectOfType(typeof(SlicingStage))).transform;
        button.transform.parent = stage;
        blade.transform.parent = stage;
    }

    public void Cut()
    {
        CutStep();
        CheckEmpty();
        CheckHalf();
    }

    public void CutStep()
    {
        if (itemNumber == 1)
            sound.PlayOneShot(FirstItemSound);
        else if (itemNumber == 3)
            audio.PlayOneShot(cutClip);
        else
            sound.PlayOneShot(OtherItemSound);
        extent = extent - cutStep;
        Mesh mesh = GetComponent<MeshFilter>().mesh;
        Vector3 e0 = mesh.bounds.extents;
        stretcher.SetExtent(extent);
        Vector3 e1 = GetComponent<MeshFilter>().mesh.bounds.extents;
        MoveHelpers(e0 - e1);
        Pile().AddSlice();
    }

    public void MoveHelpers(Vector3 d)
    {
        Vector3 by = d * 2.0f;
        if (stretcher.stretchVertically)
        {
            button.transform.localPosition = button.transform.localPosition + by;
            blade.transform.localPosition = blade.transform.localPosition + by;
        }
        else
        {
            button.transform.localPosition = button.transform.localPosition - by;
            blade.transform.localPosition = blade.transform.localPosition - by;
        }
    }

    public void CheckEmpty()
    {
        if (extent > emptyExtent)
            return;
        renderer.enabled = false;
        ReleaseHelpers();
        OnEmptied();
        Object.Destroy(gameObject);
    }

    public void OnEmptied()
    {
        itemNumber = itemNumber + 1;
        if (keepPile)
            Pile().transform.parent = ((SlicingStage)Object.FindObjectOfType(typeof(SlicingStage))).transform;
    }

    public void CheckHalf()
    {
        if (extent <= halfExtent && reverseAtHalf)
            Pile().reverse = true;
    }

    SlicePile Pile()
    {
        if (pile == null)
            pile = GetComponentInChildren<SlicePile>();
        return pile;
    }
}
