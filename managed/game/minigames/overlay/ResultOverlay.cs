using HalvoEngine;

// The overlay scene's result presentation: its camera stays off until a finished mini-game shows its
// result, then presses go through the overlay's view and the result countdown runs with the variant.
public class ResultOverlay : MonoBehaviour
{
    public GameObject overlayCamera;
    public ResultCountdown resultBehaviour;

    public void Start()
    {
        Transform found = transform.Find(GameNames.Children.OverlayCamera);
        overlayCamera = found != null ? found.gameObject : null;
        resultBehaviour = (ResultCountdown)Object.FindObjectOfType(typeof(ResultCountdown));
    }

    public void Show(int result)
    {
        SetCameraActive(overlayCamera, true);
        resultBehaviour.resultVariant = result;
        resultBehaviour.enabled = true;
    }

    // The camera and the layer that draws its GUI elements go on and off together; a camera switched on
    // takes over the presses' rays.
    public void SetCameraActive(GameObject cameraObject, bool on)
    {
        Camera view = cameraObject.GetComponent<Camera>();
        view.enabled = on;
        GUILayer layer = cameraObject.GetComponent<GUILayer>();
        if (layer != null)
            layer.enabled = on;
        if (on)
            InputDispatcher.RayCamera = view;
    }
}
