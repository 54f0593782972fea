using HalvoEngine;

// The gate every new customer arrives in, one at a time: it hides the customer inside, plays its arrival
// clip, shows the customer when the clip's events say so, and lets it out onto the floor on a tap. Most
// steps are reached by name from the events of its own clips.
public class ArrivalGate : MonoBehaviour
{
    const float ShowDelay = 0.5f;

    public AudioClip showSound;
    public FloorController floor;
    public FloorHost host;
    public HalvoEngine.Animation[] lightAnimations = new HalvoEngine.Animation[0];
    public Transform innerPoint;
    public GastrovellClientBehaviour customer;
    public AudioClip openSound;
    public AudioClip releaseSound;
    public bool ready;

    public ArrivalGate()
    {
        ready = true;
    }

    public void Start()
    {
        floor = (FloorController)FindObjectOfType(typeof(FloorController));
        host = (FloorHost)FindObjectOfType(typeof(FloorHost));
        Transform lights = transform.FindChild(GameNames.Children.GateLights);
        if (lights != null)
            lightAnimations = lights.GetComponentsInChildren<HalvoEngine.Animation>();
        innerPoint = transform.FindChild(GameNames.Children.GateInside);
    }

    public bool IsReady()
    {
        return ready;
    }

    public void ReceiveCustomer(GastrovellClientBehaviour arriving)
    {
        ready = false;
        if (collider != null)
            collider.enabled = true;
        customer = arriving;
        Transform held = arriving.transform;
        held.parent = transform;
        Vector3 inside = innerPoint != null ? innerPoint.localPosition : Vector3.zero;
        held.localPosition = inside - arriving.GetAnchorOffset();
        arriving.SetColliderEnabled(false);
        arriving.SetShown(false);
        if (animation != null)
            animation.Play(GameNames.Clips.GateArrive);
    }

    public void OpenGate()
    {
        PlayOneShot(openSound);
        StopLights();
        Invoke(GameNamesFloorCore.Messages.ShowCustomer, ShowDelay);
    }

    public void ShowCustomer()
    {
        PlayOneShot(showSound);
        if (host != null)
            host.PlayIdle();
        if (customer != null)
            customer.SetShown(true);
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    // Nothing while a clip plays; the player taps again after it.
    public void OnPress()
    {
        if (animation != null && animation.isPlaying)
            return;
        ReleaseCustomer();
    }

    void ReleaseCustomer()
    {
        if (customer == null || !customer.IsShown())
            return;
        if (floor != null)
            customer.transform.parent = floor.transform;
        customer.SetColliderEnabled(true);
        if (floor != null)
            floor.AssignWaitingSpots();
        if (collider != null)
            collider.enabled = false;
        PlayOneShot(releaseSound);
        if (animation != null)
            animation.Play(GameNames.Clips.GateLeave);
    }

    public void SetReady()
    {
        ready = true;
        StopLights();
    }

    public void PlayLights()
    {
        foreach (HalvoEngine.Animation light in lightAnimations)
            if (light != null)
                light.Play();
    }

    public void PlayThirdClip()
    {
        if (animation != null)
            animation.Play(GameNamesFloorCore.Clips.GateThird);
    }

    void StopLights()
    {
        foreach (HalvoEngine.Animation light in lightAnimations)
            if (light != null)
                light.Stop();
    }

    void PlayOneShot(AudioClip clip)
    {
        if (clip != null && audio != null)
            audio.PlayOneShot(clip);
    }
}
