using HalvoEngine;

// On the sample level's cube, beside its input dispatcher: says when a press lands on the cube and when one
// lands anywhere. At the start it says where the cube is on the screen, for the window test that presses it,
// and hands the sprite animation timer one step to take, which makes the timer's hidden object.
public class SampleCubePress : MonoBehaviour
{
    // Says its first step and leaves the timer's list.
    class OneStep : ITimedSprite
    {
        public bool StepAnimation(float elapsed)
        {
            Debug.Log("SampleCubePress: the sprite timer stepped");
            SpriteAnimationTimer.Unregister(this);
            return true;
        }

        public ITimedSprite PreviousTimed { get; set; }
        public ITimedSprite NextTimed { get; set; }
    }

    // Where the level put the cube: every Awake of the level runs before any Start, and a Start may tween
    // the cube away for a moment.
    Vector3 m_Placed;

    void Awake()
    {
        m_Placed = transform.position;
    }

    void Start()
    {
        SpriteAnimationTimer.Register(new OneStep());
        Camera view = Camera.main;
        if (view == null)
            return;
        Vector3 at = view.WorldToScreenPoint(m_Placed);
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
