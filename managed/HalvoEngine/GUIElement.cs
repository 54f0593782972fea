using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Base of the scene's screen-space GUI elements.
    public class GUIElement : Behaviour
    {
        // Whether the screen point (x, y in pixels) lies on the element, tested against the whole screen;
        // unlike the GUI layer's test, elements on any layer count.
        public bool HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, null);
        }

        // A null camera stands for the whole screen.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);
    }
}
