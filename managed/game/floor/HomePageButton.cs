using HalvoEngine;

// Takes the camera to the home area: the page's decorations come back, the first music plays and the
// scroller is free again.
public class HomePageButton : MonoBehaviour
{
    public ItemDragger scroller;
    public PanelOpenButton pageDecor;
    public Transform marker;
    public SoundBehavior soundPlayer;

    public void Start()
    {
        scroller = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
        pageDecor = (PanelOpenButton)Object.FindObjectOfType(typeof(PanelOpenButton));
        marker = scroller.transform.FindChild(GameNamesFloorExtras.Children.HomeMarker);
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void OnPressBegan()
    {
        if (pageDecor != null)
            pageDecor.ShowAll();
        soundPlayer.PlayMusic(SoundBehavior.FirstMusic);
        Vector3 camera = Camera.main.transform.position;
        Vector3 to = marker.position;
        scroller.ScrollTo(new Vector3(to.x, to.y, camera.z), 1.0f, false);
    }
}
