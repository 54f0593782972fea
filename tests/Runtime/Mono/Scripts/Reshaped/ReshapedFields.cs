using HalvoEngine;

// A second fixture assembly: its class of the name the fixture scripts also have holds other fields.
namespace HalvoTests
{
#pragma warning disable 169, 414, 649 // fields are read and written by the engine only
    public class ReshapedFields : MonoBehaviour
    {
        public float ratio = 2.5f;
        public string label = "reshaped";
        public int[] steps = new int[] { 4, 5, 6 };
    }
#pragma warning restore 169, 414, 649
}
