using HalvoEngine;

// The sample level's text: sets the text mesh's string at its start, then says the screen's size and what
// the font holds for 'A' at the font's own size once asked to put it into the font's texture.
public class SampleTextMesh : MonoBehaviour
{
    const string Text = "Halvo";

    void Start()
    {
        TextMesh textMesh = GetComponent(typeof(TextMesh)) as TextMesh;
        if (textMesh == null)
        {
            Debug.Log("SampleTextMesh: no text mesh");
            return;
        }
        textMesh.text = Text;
        Debug.Log("SampleTextMesh: text \"" + textMesh.text + "\" in " + textMesh.font.name);
        Debug.Log("SampleTextMesh: Screen " + Screen.width + " x " + Screen.height);
        // The text has no capital A: the font renders it on request.
        textMesh.font.RequestCharactersInTexture("A");
        CharacterInfo info;
        bool found = textMesh.font.GetCharacterInfo('A', out info);
        Debug.Log("SampleTextMesh: character A " + found + ", advance " + info.width + ", " + info.vert.width +
                  " x " + (-info.vert.height) + " pixels");
    }
}
