using HalvoEngine;

// The floor as the title screen: on the first visit of a run the title lies over the locked floor until
// its start button is pressed; the title's closing clip then releases the floor and starts the customers.
// Later visits skip it, and the start button takes the camera home.
public class FloorIntro : MonoBehaviour
{
    public ItemDragger scroller;
    public FloorController floor;
    public FloorHost host;
    public Transform titleGroup;
    public Transform startButton;
    public Transform homeMarker;
    public SoundBehavior soundPlayer;
    public PromoBanner banner;

    // The title has been passed in this run.
    public static bool introDone;

    public void Start()
    {
        Input.multiTouchEnabled = false;
        scroller = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
        floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
        host = (FloorHost)Object.FindObjectOfType(typeof(FloorHost));
        titleGroup = transform.FindChild(GameNamesFloorExtras.Children.TitleGroup);
        startButton = titleGroup.FindChild(GameNamesFloorExtras.Children.StartButton);
        homeMarker = scroller.transform.FindChild(GameNamesFloorExtras.Children.HomeMarker);
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        banner = (PromoBanner)Object.FindObjectOfType(typeof(PromoBanner));
        InputDispatcher.Subscribe(startButton.GetComponent<InputDispatcher>(), gameObject);
        if (!introDone)
        {
            scroller.enabled = false;
            AnimationTools.PlayFromNormalizedTime(animation, 0.0f);
        }
        else
        {
            FinishIntro();
            if (banner != null)
                banner.PlayBannerAnimationFromEnd();
        }
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        if (hit == null || hit.dispatcher == null || hit.dispatcher.transform != startButton)
            return;
        if (!introDone)
        {
            // The button goes dead at once, so presses during the closing clip do nothing more.
            SetTitleColliders(false);
            animation.Play(GameNames.Clips.IntroClose);
        }
        else
        {
            GoHome();
        }
    }

    void GoHome()
    {
        soundPlayer.PlayMusic(SoundBehavior.FirstMusic);
        Vector3 camera = Camera.main.transform.position;
        Vector3 home = homeMarker.position;
        scroller.ScrollTo(new Vector3(home.x, home.y, camera.z), 1.0f, false);
    }

    void SetTitleColliders(bool on)
    {
        ChildSwitches.SetColliders(titleGroup, on);
    }

    public void FinishIntro()
    {
        introDone = true;
        scroller.enabled = true;
        Camera.main.transform.parent = null;
        titleGroup.parent = null;
        SetTitleColliders(true);
    }

    public void StartCustomers()
    {
        floor.SpawnTick();
        host.PlayGreeting();
    }

    public void EmitStartParticles()
    {
        startButton.particleEmitter.Emit();
    }

    public void PlayBannerFromStart()
    {
        if (banner != null)
            banner.PlayBannerAnimation();
    }

    public void PlayBannerFromEnd()
    {
        if (banner != null)
            banner.PlayBannerAnimationFromEnd();
    }
}
