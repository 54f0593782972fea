using HalvoEngine;

// On the sample level's cube: says when a press and a release over the cube click it (the mouse
// dispatcher's ray finds the cube's box collider).
public class SampleCubeClick : MonoBehaviour
{
    void OnMouseClick()
    {
        Debug.Log("SampleCubeClick: OnMouseClick");
    }
}
