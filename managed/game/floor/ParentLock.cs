using System;
using System.Collections.Generic;
using HalvoEngine;

// The parents-only gate: a pop-up that names a number of taps; tapping its target exactly that often and
// then waiting lets the requester go ahead. Too many taps, too long a pause or the cancel target close it.
public class ParentLock : MonoBehaviour
{
    // Each member is one possible answer: its value the taps required, its name in lower case the key of
    // the prompt's text.
    public enum TapNumberName
    {
        Two = 2,
        Three = 3,
        Four = 4,
        Five = 5,
    }

    public Transform cancelTarget;
    public Transform tapTarget;
    public Transform promptHolder;
    public ParticleEmitter tapParticles;
    public AudioSource tapSound;
    public GameObject requester;
    public bool isOpen;
    public bool resultPending;
    public int tapCount;
    public int requiredTaps;
    public float lastTapTime;
    public float giveUpDelay;
    public float confirmDelay;

    const float ScaleSeconds = 0.35f;

    public ParentLock()
    {
        giveUpDelay = 2.5f;
        confirmDelay = 1.0f;
    }

    public void Start()
    {
        cancelTarget = transform.FindChild(GameNamesFloorExtras.Children.LockCancel);
        InputDispatcher.Subscribe(cancelTarget.GetComponent<InputDispatcher>(), gameObject);
        tapTarget = transform.FindChild(GameNamesFloorExtras.Children.LockTap);
        InputDispatcher.Subscribe(tapTarget.GetComponent<InputDispatcher>(), gameObject);
        promptHolder = transform.FindChild(GameNamesFloorExtras.Children.LockPrompt);
        tapParticles = particleEmitter;
        tapSound = transform.FindChild(GameNamesFloorExtras.Children.LockTapSound).GetComponent<AudioSource>();
        isOpen = false;
        SetColliders(false);
        transform.localScale = Vector3.zero;
    }

    public void Open(GameObject newRequester)
    {
        requester = newRequester;
        resultPending = true;
        Show();
    }

    void Show()
    {
        if (isOpen)
            return;
        lastTapTime = Time.time;
        tapCount = 0;
        isOpen = true;
        requiredTaps = NewQuestion();
        SetColliders(true);
        PropertyTween.StartScaleTween(gameObject, PropertyTween.MakeArgs(
            "scale", Vector3.one, "duration", ScaleSeconds, "easing", PropertyTween.EaseKind.OvershootOut));
    }

    // A bag new at every drawing, so every opening draws as the first draw of a full bag.
    int NewQuestion()
    {
        var values = new List<int>();
        foreach (object value in Enum.GetValues(typeof(TapNumberName)))
            values.Add((int)value);
        int drawn = new RandomBag<int>(values).Draw();
        string name = Enum.GetName(typeof(TapNumberName), drawn);
        string text = LocalizationManager.GetText(name.ToLowerInvariant());
        if (string.IsNullOrEmpty(text))
            text = name.ToUpperInvariant();
        foreach (TextMesh2D prompt in promptHolder.GetComponentsInChildren<TextMesh2D>())
            SetPromptText(prompt, text);
        return drawn;
    }

    public void SetPromptText(TextMesh2D prompt, string text)
    {
        prompt.SetText(text);
        prompt.RebuildMesh();
    }

    void SetColliders(bool on)
    {
        foreach (Collider each in GetComponentsInChildren<Collider>())
            each.enabled = on;
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        if (hit == null || hit.dispatcher == null)
            return;
        Transform pressed = hit.dispatcher.transform;
        if (pressed == tapTarget)
        {
            ++tapCount;
            if (tapCount > requiredTaps)
            {
                Close();
                return;
            }
            tapSound.PlayOneShot(tapSound.clip);
            tapParticles.Emit();
            lastTapTime = Time.time;
        }
        else if (pressed == cancelTarget)
        {
            Close();
        }
    }

    public void Update()
    {
        if (!isOpen || tapCount <= 0)
            return;
        float since = Time.time - lastTapTime;
        if (tapCount == requiredTaps && since > confirmDelay)
        {
            Succeed();
            return;
        }
        if (since > giveUpDelay)
        {
            Debug.Log(GameNamesFloorExtras.Logs.LockTimedOut);
            Close();
        }
    }

    void Succeed()
    {
        if (!resultPending)
            return;
        Debug.Log(GameNamesFloorExtras.Logs.LockPassed);
        resultPending = false;
        SetColliders(false);
        if (requester != null)
            requester.SendMessage(GameNamesFloorExtras.Messages.OnGatePassed, SendMessageOptions.ReceiverOptional);
    }

    void Close()
    {
        if (!isOpen)
            return;
        isOpen = false;
        SetColliders(false);
        PropertyTween.StartScaleTween(gameObject, PropertyTween.MakeArgs(
            "scale", Vector3.zero, "duration", ScaleSeconds, "easing", PropertyTween.EaseKind.OvershootIn));
    }
}
