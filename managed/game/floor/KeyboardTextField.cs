using HalvoEngine;

// A text line typed with the on-screen keyboard: a press opens the keyboard on the current text (unless
// one already shows), and the line follows what is typed while it shows.
public class KeyboardTextField : MonoBehaviour
{
    // Auto-correction on, one line, not secure, no alert, no placeholder.
    const TouchScreenKeyboardType FieldKeyboard = (TouchScreenKeyboardType)7;

    public TextMesh textMesh;
    public string text;
    public TouchScreenKeyboard keyboard;
    public bool editing;

    public void Start()
    {
        textMesh = GetComponent<TextMesh>();
        if (textMesh.font != null && textMesh.font.material != null)
            textMesh.font.material.color = Color.black;
        text = "";
    }

    public void OnPressBegan()
    {
        OnPress();
    }

    public void OnPress()
    {
        if (TouchScreenKeyboard.visible)
            return;
        keyboard = TouchScreenKeyboard.Open(text, FieldKeyboard, true, false, false, false, "");
        editing = true;
    }

    public void Update()
    {
        if (!editing)
            return;
        if (TouchScreenKeyboard.visible)
        {
            textMesh.text = keyboard.text;
            text = textMesh.text;
        }
        else
        {
            editing = false;
        }
    }

    public void TakeShownText()
    {
        text = textMesh.text;
    }
}
