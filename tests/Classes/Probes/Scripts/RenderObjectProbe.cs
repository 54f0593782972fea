using HalvoEngine;

// Makes its game object a camera drawn after the sample's (it clears nothing and culls nothing), and
// records, for its third frame, every camera step its game object receives and every OnRenderObject call,
// in order. The record is logged in the fourth frame with the number of cameras.
public class RenderObjectProbe : MonoBehaviour
{
    int frame;
    string steps = "";
    string recorded;

    void Awake()
    {
        Camera camera = gameObject.AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags.Nothing;
        camera.cullingMask = 0;
        camera.depth = 100.0f;
    }

    void Note(string step)
    {
        if (frame == 3)
            steps += step + " ";
    }

    void Update()
    {
        ++frame;
        if (frame == 4)
        {
            recorded = steps;
            Debug.Log("RenderObjectProbe: " + Camera.allCameras.Length + " cameras: " + recorded);
        }
    }

    void OnPreCull()
    {
        Note("OnPreCull");
    }

    void OnPreRender()
    {
        Note("OnPreRender");
    }

    void OnPostRender()
    {
        Note("OnPostRender");
    }

    void OnRenderObject()
    {
        Note("OnRenderObject");
    }
}
