using HalvoEngine;

// On the sample level's crate: holds it kinematic for the first frames (a short run's screenshot never
// shows it), then lets it fall onto the floor's box and logs where it rests after 180 frames.
public class SampleCrate : MonoBehaviour
{
    public int heldFrames = 4;
    public int loggedFrame = 180;
    int frames;

    void Start()
    {
        rigidbody.isKinematic = true;
    }

    void Update()
    {
        ++frames;
        if (frames == heldFrames)
            rigidbody.isKinematic = false;
        if (frames == loggedFrame)
        {
            Vector3 p = rigidbody.position;
            Debug.Log("SampleCrate: position " + p.x.ToString("F4") + " " + p.y.ToString("F4") + " " +
                      p.z.ToString("F4") + (rigidbody.isKinematic ? " kinematic" : " dynamic"));
        }
    }
}
