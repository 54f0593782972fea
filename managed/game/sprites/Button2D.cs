using System.Collections;
using HalvoEngine;

// Makes the collection sprite on its object a push button: a press that starts on its own collider with
// nothing in front of it runs a press sequence (grow, down sprite, follow the finger off and on, and on a
// lift over the button the click: sound, click sprite, message, events, then the up sprite again).
// Scale changes and the click hold run on real time.
public class Button2D : MonoBehaviour
{
    // Rays test presses this far.
    const float kPickDistance = 100000000.0f;
    // Something this much nearer than the button along the ray takes the press.
    const float kInFront = 0.01f;
    // Every layer but "Ignore Raycast".
    const int kRaycastLayers = -5;

    public Camera pickCamera;
    public string downSpriteName = KitNames.DefaultButtonDownSprite;
    public string upSpriteName = KitNames.DefaultButtonUpSprite;
    public string clickSpriteName = KitNames.DefaultButtonUpSprite;
    public AudioClip downSound;
    public AudioClip upSound;
    public AudioClip clickSound;
    public GameObject messageTarget;
    public string messageName = "";
    public BaseSprite2D sprite;
    public event ButtonHandler2D Clicked;
    public event ButtonHandler2D Held;
    public event ButtonHandler2D Pressed;
    public event ButtonHandler2D Released;
    public int downSpriteId = -1;
    public int upSpriteId = -1;
    public int clickSpriteId = -1;
    public bool busy;
    public float pressScale = 1.1f;
    public float scaleDuration = 0.05f;
    public float clickHoldTime = 0.3f;

    Collider ownCollider;
    AudioSource audioSource;
    // The local scale the running sequence returns to, so a sequence cut off by disabling can put it back.
    Vector3 restScale;
    bool sequenceRunning;
    // Counts sequences; a sequence whose number is no longer current was cut off and ends at its next step.
    int sequenceNumber;

    public void UpdateSpriteIds()
    {
        downSpriteId = SpriteIdFor(downSpriteName);
        upSpriteId = SpriteIdFor(upSpriteName);
        clickSpriteId = SpriteIdFor(clickSpriteName);
    }

    int SpriteIdFor(string spriteName)
    {
        return sprite != null && spriteName != null && spriteName.Length > 0 ? sprite.GetSpriteIdByName(spriteName) : -1;
    }

    public void PlaySound(AudioClip clip)
    {
        if (audioSource == null)
            audioSource = GetComponent<AudioSource>();
        if (audioSource != null && clip != null)
            audioSource.PlayOneShot(clip);
    }

    public void ResetBusy()
    {
        busy = false;
    }

    // A sequence cut off while the button was away leaves it busy: it takes presses again when it is back.
    void OnEnable()
    {
        ResetBusy();
    }

    // Disabling ends a running sequence where it stands (whether or not the engine keeps its coroutine);
    // the button goes back to its rest scale so it does not stay grown.
    void OnDisable()
    {
        if (!sequenceRunning)
            return;
        sequenceRunning = false;
        ++sequenceNumber;
        transform.localScale = restScale;
    }

    void Start()
    {
        if (pickCamera == null)
            pickCamera = FindPickCamera();
        if (pickCamera == null)
            Debug.LogWarning(string.Format(KitNames.ButtonWithoutCamera, name));
        sprite = GetComponent<BaseSprite2D>();
        if (sprite != null)
            UpdateSpriteIds();
        ownCollider = GetComponent<Collider>();
        if (ownCollider == null)
        {
            var box = gameObject.AddComponent<BoxCollider>();
            Vector3 extents = box.extents;
            box.extents = new Vector3(extents.x, extents.y, 0.2f);
            ownCollider = box;
        }
        audioSource = GetComponent<AudioSource>();
        if ((downSound != null || upSound != null || clickSound != null) && audioSource == null)
        {
            audioSource = gameObject.AddComponent<AudioSource>();
            if (audioSource != null)
                audioSource.playOnAwake = false;
        }
    }

    Camera FindPickCamera()
    {
        for (Transform walk = transform; walk != null; walk = walk.parent)
        {
            Camera found = walk.GetComponent<Camera>();
            if (found != null)
                return found;
        }
        PixelCamera2D pixelCamera = PixelCamera2D.Instance;
        if (pixelCamera != null && pixelCamera.camera != null)
            return pixelCamera.camera;
        return Camera.main;
    }

    void Update()
    {
        if (busy || !Input.GetMouseButtonDown(0))
            return;
        if (pickCamera == null || ownCollider == null)
            return;
        Ray ray = pickCamera.ScreenPointToRay(Input.mousePosition);
        RaycastHit hit;
        if (!ownCollider.Raycast(ray, out hit, kPickDistance))
            return;
        // Anything nearer along the ray takes the press; a button touching the camera has nothing in front.
        float nearer = hit.distance - kInFront;
        if (nearer > 0.0f && Physics.Raycast(ray, nearer, kRaycastLayers))
            return;
        StartCoroutine(PressSequence());
    }

    // The finger is over the button: its ray meets the button's own collider.
    bool Over()
    {
        if (pickCamera == null || ownCollider == null)
            return false;
        RaycastHit hit;
        return ownCollider.Raycast(pickCamera.ScreenPointToRay(Input.mousePosition), out hit, kPickDistance);
    }

    void ShowSprite(int spriteId)
    {
        if (spriteId != -1 && sprite != null)
            sprite.SpriteId = spriteId;
    }

    void Raise(ButtonHandler2D handlers)
    {
        if (handlers != null)
            handlers(this);
    }

    void DownActions()
    {
        PlaySound(downSound);
        ShowSprite(downSpriteId);
        Raise(Pressed);
    }

    IEnumerator PressSequence()
    {
        int mine = ++sequenceNumber;
        busy = true;
        sequenceRunning = true;
        bool down = true;
        restScale = transform.localScale;
        if (pressScale != 1.0f)
            yield return StartCoroutine(ScaleChange(1.0f, pressScale, mine));
        if (mine != sequenceNumber)
            yield break;
        DownActions();
        while (Input.GetMouseButton(0))
        {
            bool over = Over();
            if (down && !over)
            {
                if (pressScale != 1.0f)
                    yield return StartCoroutine(ScaleChange(pressScale, 1.0f, mine));
                if (mine != sequenceNumber)
                    yield break;
                PlaySound(upSound);
                ShowSprite(upSpriteId);
                Raise(Released);
                down = false;
            }
            else if (!down && over)
            {
                if (pressScale != 1.0f)
                    yield return StartCoroutine(ScaleChange(1.0f, pressScale, mine));
                if (mine != sequenceNumber)
                    yield break;
                DownActions();
                down = true;
            }
            if (down)
                Raise(Held);
            yield return null;
            if (mine != sequenceNumber)
                yield break;
        }
        if (down)
        {
            if (pressScale != 1.0f)
                yield return StartCoroutine(ScaleChange(pressScale, 1.0f, mine));
            if (mine != sequenceNumber)
                yield break;
            PlaySound(clickSound);
            ShowSprite(clickSpriteId);
            if (messageTarget != null && messageName != null && messageName.Length > 0)
                messageTarget.SendMessage(messageName, null, SendMessageOptions.ReceiverOptional);
            Raise(Released);
            Raise(Clicked);
            if (gameObject.activeInHierarchy)
                yield return StartCoroutine(RealTimeWait(clickHoldTime));
            if (mine != sequenceNumber)
                yield break;
            ShowSprite(upSpriteId);
        }
        sequenceRunning = false;
        busy = false;
    }

    IEnumerator ScaleChange(float from, float to, int sequence)
    {
        float start = Time.realtimeSinceStartup;
        float elapsed = 0.0f;
        while (elapsed < scaleDuration)
        {
            transform.localScale = restScale * Mathf.Lerp(from, to, Mathf.Clamp01(elapsed / scaleDuration));
            yield return null;
            if (sequence != sequenceNumber)
                yield break;
            elapsed = Time.realtimeSinceStartup - start;
        }
        transform.localScale = restScale * to;
    }

    static IEnumerator RealTimeWait(float seconds)
    {
        float start = Time.realtimeSinceStartup;
        float elapsed = 0.0f;
        while (elapsed < seconds)
        {
            yield return null;
            elapsed = Time.realtimeSinceStartup - start;
        }
    }
}
