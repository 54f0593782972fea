using HalvoEngine;

// On the sample level's GUI texture: says when the texture is clicked, a press and a release over it.
public class SampleButton : MonoBehaviour
{
    void OnMouseClick()
    {
        Debug.Log("SampleButton: OnMouseClick");
    }
}
