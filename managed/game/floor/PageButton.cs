using HalvoEngine;

// A floor button that takes the camera to one of the scroller's markers: the page's decorations shown or
// hidden, a music started, the scroller locked or free at the end of the move.
public abstract class PageButton : MonoBehaviour
{
    public ItemDragger scroller;
    public PanelOpenButton pageDecor;
    public Transform marker;
    public SoundBehavior soundPlayer;

    protected abstract string MarkerName { get; }
    protected abstract bool ShowsDecor { get; }
    protected abstract SoundBehavior.SoundEnum Music { get; }
    protected abstract bool LocksScroller { get; }

    public void Start()
    {
        scroller = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
        pageDecor = (PanelOpenButton)Object.FindObjectOfType(typeof(PanelOpenButton));
        marker = scroller.transform.FindChild(MarkerName);
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void OnPressBegan()
    {
        if (pageDecor != null)
        {
            if (ShowsDecor)
                pageDecor.ShowAll();
            else
                pageDecor.HideAll();
        }
        soundPlayer.PlayMusic(Music);
        Vector3 camera = Camera.main.transform.position;
        Vector3 to = marker.position;
        scroller.ScrollTo(new Vector3(to.x, to.y, camera.z), 1.0f, LocksScroller);
    }
}
