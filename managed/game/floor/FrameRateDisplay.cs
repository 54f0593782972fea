using HalvoEngine;

// The measured frame rate in a screen text, kept across scene loads, one per process.
public class FrameRateDisplay : MonoBehaviour
{
    public GUIText display;
    public float updateInterval;
    public float timeLeft;
    public float accumulated;
    public int frames;

    public FrameRateDisplay()
    {
        updateInterval = 0.5f;
    }

    public void Awake()
    {
        Object.DontDestroyOnLoad(gameObject);
        display = GetComponent<GUIText>();
        timeLeft = updateInterval;
        if (Object.FindObjectsOfType(typeof(FrameRateDisplay)).Length > 1)
            Object.Destroy(gameObject);
    }

    public void Update()
    {
        float delta = Time.deltaTime;
        timeLeft -= delta;
        accumulated += Time.timeScale / delta;
        ++frames;
        if (timeLeft <= 0.0f)
        {
            if (display != null)
                display.text = (accumulated / frames).ToString(GameNamesFoundations.FrameRateFormat);
            timeLeft = updateInterval;
            accumulated = 0.0f;
            frames = 0;
        }
    }
}
