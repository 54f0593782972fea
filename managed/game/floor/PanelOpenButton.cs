using HalvoEngine;

// Opens the menu panel; shown and pressable only on the floor's home page (the page buttons switch it).
public class PanelOpenButton : MonoBehaviour
{
    public MenuPanel panel;

    public void Start()
    {
        panel = (MenuPanel)Object.FindObjectOfType(typeof(MenuPanel));
        foreach (TextMesh mesh in GetComponentsInChildren<TextMesh>())
            mesh.text = "";
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        panel.OpenIfHidden();
    }

    public void ShowAll()
    {
        Switch(true);
    }

    public void HideAll()
    {
        Switch(false);
    }

    void Switch(bool on)
    {
        ChildSwitches.SetRenderers(this, on);
        ChildSwitches.SetColliders(this, on);
    }
}
