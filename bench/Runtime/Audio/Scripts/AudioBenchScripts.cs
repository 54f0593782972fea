using HalvoEngine;

namespace HalvoBench
{
    // A script filter that does nothing, and a method of the same shape called straight.
    public class EmptyFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
        }

        public void Empty(float[] data, int channels)
        {
        }
    }
}
