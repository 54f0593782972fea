using System.Collections.Generic;
using HalvoEngine;

// An overlay with its own camera: while it is up, presses are ray-cast through that camera and the other
// cameras stop drawing its layer. It shows the run's collection in its basket and closes on a press on
// its close target.
public class CollectionScreen : MonoBehaviour
{
    // The screen's own layer; the other cameras leave it off for good, it is never drawn by them.
    const int ScreenLayerMask = 1 << GameNames.Layers.Game;

    // One picture item of the collection.
    public class Item
    {
        public string name;
    }

    // The run's collection; nothing adds to it, so the basket opens empty.
    public static readonly List<Item> collection = new List<Item>();

    public Camera previousCamera;
    public Camera screenCamera;
    public ParticleEmitter closeMarker;
    public Transform basket;
    public InputDispatcher closeTarget;
    public Transform offerArea;
    public float closeTime;

    public void Start()
    {
        closeTime = -1.0f;
        basket = transform.FindChild(GameNamesLauncher.Children.Basket);
        previousCamera = InputDispatcher.RayCamera;
        screenCamera = camera;
        InputDispatcher.RayCamera = screenCamera;
        closeMarker = transform.FindChild(GameNamesLauncher.Children.CloseMarker).particleEmitter;
        offerArea = transform.FindChild(GameNamesLauncher.Children.OfferArea);
        closeTarget = basket.FindChild(GameNamesLauncher.Children.CloseTarget).GetComponent<InputDispatcher>();
        animation.Play(GameNamesLauncher.Clips.CollectionOpen);
        Object.Destroy(offerArea.gameObject);
        InputDispatcher.Subscribe(closeTarget, gameObject);
        ParticleEmitter own = particleEmitter;
        own.emit = false;
        own.ClearParticles();
        foreach (Camera other in Camera.allCameras)
            if (other != screenCamera)
                other.cullingMask = other.cullingMask & ~ScreenLayerMask;
        Object play = Object.FindObjectOfType(typeof(MenuPlayButton));
        if (play != null)
            Object.Destroy(((MenuPlayButton)play).gameObject);
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        OnPress(hit);
    }

    public void OnPress(TouchHitEvent hit)
    {
        if (hit != null && hit.dispatcher != null && hit.dispatcher == closeTarget)
            closeMarker = null;
    }

    public void Update()
    {
        if (closeMarker == null && closeTime < 0.0f)
        {
            closeTime = Time.time;
            animation.Play(GameNamesLauncher.Clips.CollectionClose);
        }
    }

    public void EmitSparkles()
    {
        ParticleEmitter sparkles = transform.FindChild(GameNamesLauncher.Children.Sparkles).particleEmitter;
        sparkles.emit = true;
        sparkles.Emit();
    }

    public void DestroyScreen()
    {
        Object.Destroy(gameObject);
    }

    public void OnDestroy()
    {
        InputDispatcher.RayCamera = previousCamera;
    }
}
