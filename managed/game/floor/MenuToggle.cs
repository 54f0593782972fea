using System;
using System.Collections.Generic;
using HalvoEngine;

// An on/off switch with a sliding knob. A change slides the knob and tells every listener at once; the
// label and background follow when the knob arrives.
public class MenuToggle : MonoBehaviour
{
    const float SlideSeconds = 0.7f;
    // Cubic ease-out.
    const PropertyTween.EaseKind SlideEase = (PropertyTween.EaseKind)4;

    public GameObject knob;
    public List<GameObject> listeners;
    public BaseSprite2D background;
    public TextMesh2D label;
    public string onText;
    public string offText;
    public bool isOn;
    public Vector3 onPosition;
    public Vector3 offPosition;
    public bool initialised;
    Action refreshTexts;

    public MenuToggle()
    {
        listeners = new List<GameObject>();
    }

    public void Start()
    {
        listeners.Add(gameObject);
        background = transform.FindChild(GameNamesLauncher.Children.ToggleBackground).GetComponent<BaseSprite2D>();
        label = transform.FindChild(GameNamesLauncher.Children.ToggleLabel).GetComponent<TextMesh2D>();
        knob = transform.FindChild(GameNamesLauncher.Children.ToggleKnob).gameObject;
        onPosition = transform.FindChild(GameNamesLauncher.Children.ToggleOnPoint).localPosition;
        offPosition = knob.transform.localPosition;
        knob.transform.localPosition = isOn ? onPosition : offPosition;
        initialised = true;
        refreshTexts = RefreshTexts;
        RefreshTexts();
        LocalizationManager.RegisterLabel(refreshTexts);
    }

    void RefreshTexts()
    {
        onText = LocalizationManager.GetText(GameNamesLauncher.Texts.ToggleOn);
        offText = LocalizationManager.GetText(GameNamesLauncher.Texts.ToggleOff);
        RefreshVisuals();
    }

    public void RefreshVisuals()
    {
        string sprite = GameNamesLauncher.Sprites.TogglePrefix +
                        (isOn ? GameNamesLauncher.Sprites.ToggleOnSuffix : GameNamesLauncher.Sprites.ToggleOffSuffix);
        background.SwitchCollection(background.collection, background.GetSpriteIdByName(sprite));
        label.SetText(isOn ? onText : offText);
        label.SetColor(isOn ? new Color(1.0f, 1.0f, 1.0f, 1.0f) : new Color(0.5f, 0.5f, 0.5f, 1.0f));
        label.RebuildMesh();
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        SetState(!isOn);
    }

    public void SetState(bool value)
    {
        if (value == isOn)
            return;
        isOn = value;
        if (initialised)
            PropertyTween.StartPositionTween(knob, PropertyTween.MakeArgs(
                "position", isOn ? onPosition : offPosition, "local", true, "duration", SlideSeconds,
                "easing", SlideEase, "onend", GameNamesLauncher.Messages.RefreshVisuals, "onendtarget", gameObject));
        // A listener may remove itself while it hears of the change.
        GameObject[] told = listeners.ToArray();
        for (int i = 0; i < told.Length; ++i)
        {
            if (told[i] == null)
                continue;
            Debug.Log(GameNamesLauncher.Logs.ToggleChanged + told[i].name);
            told[i].SendMessage(GameNamesLauncher.Messages.OnToggleChanged, this, SendMessageOptions.ReceiverOptional);
        }
    }

    public void AddListener(GameObject listener)
    {
        listeners.Add(listener);
    }

    public void RemoveListener(GameObject listener)
    {
        listeners.Remove(listener);
    }

    public bool IsOn()
    {
        return isOn;
    }

    public void OnDestroy()
    {
        if (refreshTexts != null)
            LocalizationManager.UnregisterLabel(refreshTexts);
    }
}
