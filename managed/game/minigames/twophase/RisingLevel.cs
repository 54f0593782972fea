using HalvoEngine;

// The container's level: once poured it climbs a fixed step a frame until it reaches its top marker's height.
public class RisingLevel : MonoBehaviour
{
    public bool rising;
    public float speed;
    Transform top;

    public RisingLevel()
    {
        speed = 0.018f;
    }

    public void Update()
    {
        if (rising)
            Rise();
    }

    public void StartRising()
    {
        renderer.enabled = true;
        GetComponent<FrameSequenceSprite>().PlayAnimation(0);
        rising = true;
    }

    // The marker is looked up once: it is scene content that never goes.
    public void Rise()
    {
        if (top == null)
            top = GameObject.Find(GameNamesTwoPhase.Objects.LevelTop).transform;
        if (transform.position.y < top.position.y)
            transform.Translate(new Vector3(0.0f, speed, 0.0f));
    }
}
