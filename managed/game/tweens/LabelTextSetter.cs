using HalvoEngine;

// Writes one text into the object's text meshes and has its wrap label break it again.
public class LabelTextSetter : MonoBehaviour
{
    // Kept for the stored scenes that set it; nothing reads it.
    public string labelKey;
    public WordWrapLabel wrapLabel;

    void Start()
    {
        wrapLabel = GetComponent<WordWrapLabel>();
        SetText("");
    }

    void Update()
    {
    }

    public void SetText(string text)
    {
        TextMesh[] meshes = GetComponentsInChildren<TextMesh>();
        for (int i = 0; i < meshes.Length; ++i)
            meshes[i].text = text;
        Rewrap();
    }

    public void Rewrap()
    {
        if (wrapLabel != null)
            wrapLabel.WrapAll();
    }
}
