using System.Globalization;
using HalvoEngine;

// Eases its object up from the origin along AnimationCurve.EaseInOut, one curve second a frame, and says
// where the first frames took it.
public class SampleEase : MonoBehaviour
{
    const int ReportedUpdates = 3;

    AnimationCurve ease;
    int updates;

    void Start()
    {
        ease = AnimationCurve.EaseInOut(0, 0, 4, 2);
    }

    void Update()
    {
        ++updates;
        float value = ease.Evaluate(updates);
        transform.position = new Vector3(0, value, 0);
        if (updates <= ReportedUpdates)
            Debug.Log("SampleEase: update " + updates + " eased to " +
                      transform.position.y.ToString("F4", CultureInfo.InvariantCulture));
    }
}
