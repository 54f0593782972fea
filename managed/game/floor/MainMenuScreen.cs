using HalvoEngine;

// The menu screen: the texts in the device's language, the option toggle bound to the first stored
// setting, and its intro played once the scene change has finished.
public class MainMenuScreen : MonoBehaviour
{
    public MenuToggle settingToggle;
    public bool introPlayed;

    public void Awake()
    {
        LocalizationManager.LoadTable(Application.systemLanguage);
    }

    public void Start()
    {
        settingToggle = GameObject.Find(GameNamesLauncher.Children.SettingToggle).GetComponent<MenuToggle>();
        settingToggle.AddListener(gameObject);
        settingToggle.SetState(StoredSettings.Load().FirstOption);
        AnimationTools.PoseAtNormalizedTime(animation, 0.0f);
    }

    public void Update()
    {
        if (introPlayed || !SceneLoader.IsIdle)
            return;
        introPlayed = true;
        AnimationTools.PlayFromNormalizedTime(animation, 0.0f);
    }

    public void OnToggleChanged(MenuToggle toggle)
    {
        Debug.Log(GameNamesLauncher.Logs.SettingChanged + toggle.name);
        if (toggle != settingToggle)
            return;
        StoredSettings.Load().FirstOption = toggle.IsOn();
        StoredSettings.Save();
    }
}
