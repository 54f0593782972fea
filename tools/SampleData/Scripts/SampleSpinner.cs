using HalvoEngine;

// The spinner's script: its Animation plays the looping clip by itself and calls OnSpin at each loop's
// start. After the first call it holds the clip at heldTime for heldFrames frames (a short run's
// screenshot then shows a known pose), then lets it turn on.
public class SampleSpinner : MonoBehaviour
{
    public float heldTime;
    public int heldFrames;

    Animation spin;
    int spins;
    int held;

    void Start()
    {
        spin = GetComponent<Animation>();
    }

    void OnSpin(int turn)
    {
        ++spins;
        Debug.Log("SampleSpinner: OnSpin " + turn + ", spin " + spins);
    }

    void LateUpdate()
    {
        if (spin == null || spins == 0 || held >= heldFrames)
            return;
        ++held;
        foreach (AnimationState state in spin)
            state.time = heldTime;
        spin.Sample();
    }
}
