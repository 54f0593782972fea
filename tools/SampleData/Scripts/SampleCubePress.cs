using HalvoEngine;

// On the sample level's cube, beside its input dispatcher: says when a press lands on the cube and when one
// lands anywhere. At the start it says where the cube is on the screen, for the window test that presses it.
public class SampleCubePress : MonoBehaviour
{
    void Start()
    {
        Camera view = Camera.main;
        if (view == null)
            return;
        Vector3 at = view.WorldToScreenPoint(transform.position);
        Debug.Log("SampleCubePress: cube at " + Mathf.RoundToInt(at.x) + ", " + Mathf.RoundToInt(at.y) + " of " +
                  Screen.width + " x " + Screen.height);
    }

    void OnPressBegan(TouchHitEvent hit)
    {
        Debug.Log("Pressed Cube");
    }

    void OnPressBeganAnywhere(TouchHitEvent hit)
    {
        Debug.Log("Press anywhere");
    }
}
