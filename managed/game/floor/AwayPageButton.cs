using HalvoEngine;

// Takes the camera to the away area of the floor: the page's decorations go, the second music plays and
// the scroller stays locked.
public class AwayPageButton : MonoBehaviour
{
    public ItemDragger scroller;
    public PanelOpenButton pageDecor;
    public Transform marker;
    public SoundBehavior soundPlayer;

    public void Start()
    {
        scroller = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
        pageDecor = (PanelOpenButton)Object.FindObjectOfType(typeof(PanelOpenButton));
        marker = scroller.transform.FindChild(GameNamesFloorExtras.Children.AwayMarker);
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void OnPressBegan()
    {
        if (pageDecor != null)
            pageDecor.HideAll();
        soundPlayer.PlayMusic(SoundBehavior.SecondMusic);
        Vector3 camera = Camera.main.transform.position;
        Vector3 to = marker.position;
        scroller.ScrollTo(new Vector3(to.x, to.y, camera.z), 1.0f, true);
    }
}
