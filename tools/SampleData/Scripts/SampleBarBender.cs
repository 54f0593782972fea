using HalvoEngine;

// On the sample bar's upper bone: turns the bone about the view axis by stepDegrees a frame until it stands
// at bendDegrees, so the skinned bar bends at its joint.
public class SampleBarBender : MonoBehaviour
{
    public float stepDegrees = 22.5f;
    public float bendDegrees = 45.0f;
    float m_Turned;

    void Update()
    {
        m_Turned = Mathf.Min(m_Turned + stepDegrees, bendDegrees);
        transform.localRotation = Quaternion.Euler(0.0f, 0.0f, m_Turned);
    }
}
