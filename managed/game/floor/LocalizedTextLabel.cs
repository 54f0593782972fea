using System;
using HalvoEngine;
using Random = HalvoEngine.Random;

// Shows the localised text of the key its text mesh was configured with, again whenever the table
// changes. Also home of the game's random index function.
public class LocalizedTextLabel : MonoBehaviour
{
    public TextMesh2D textMesh;
    public string key;
    Action refresh;

    public void Start()
    {
        textMesh = GetComponent<TextMesh2D>();
        key = textMesh.text;
        refresh = Refresh;
        LocalizationManager.RegisterLabel(refresh);
        Refresh();
    }

    public void OnDestroy()
    {
        LocalizationManager.UnregisterLabel(refresh != null ? refresh : Refresh);
    }

    public void Refresh()
    {
        textMesh.SetText(LocalizationManager.GetText(key));
        textMesh.RebuildMesh();
    }

    // From `from` to `from` + `span`, both ends included at half the weight of the inner values.
    public static int RandomWithin(int from, int span)
    {
        float draw = Random.Range(0.0f, 100.0f);
        return (int)Math.Round(draw * span / 100.0f, MidpointRounding.ToEven) + from;
    }
}
