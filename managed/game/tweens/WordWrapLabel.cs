using HalvoEngine;

// Breaks the text of the object's text meshes (its children's too) into lines of about maxLineLength
// characters, at the word separator.
public class WordWrapLabel : MonoBehaviour
{
    public TextMesh[] textMeshes;
    public string[] words;
    public string wrappedText = "";
    public int maxLineLength = 10;
    public int lineLength;

    void Awake()
    {
        textMeshes = GetComponentsInChildren<TextMesh>();
    }

    void Start()
    {
        WrapAll();
    }

    void Update()
    {
    }

    public void WrapAll()
    {
        if (textMeshes == null)
            return;
        for (int i = 0; i < textMeshes.Length; ++i)
            if (textMeshes[i] != null)
                WrapText(textMeshes[i]);
    }

    // The word that opens a new line is not counted in it: the counter restarts at 0.
    public void WrapText(TextMesh textMesh)
    {
        wrappedText = "";
        lineLength = 0;
        string text = textMesh.text ?? "";
        words = text.Split(LabelTexts.WordSeparatorText[0]);
        for (int i = 0; i < words.Length; ++i)
        {
            string word = words[i].Trim();
            lineLength += word.Length + 1;
            if (i == 0)
            {
                wrappedText = words[0];
                textMesh.text = wrappedText;
            }
            else if (lineLength > maxLineLength)
            {
                lineLength = 0;
                wrappedText = wrappedText + LabelTexts.LineBreakText + word;
            }
            else
                wrappedText = wrappedText + LabelTexts.WordSeparatorText + word;
        }
        textMesh.text = wrappedText;
    }
}
