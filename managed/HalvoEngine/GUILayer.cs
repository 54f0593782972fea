using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Makes its camera draw the GUI elements over the scene.
    public sealed class GUILayer : Behaviour
    {
        // The topmost element of the camera's culling mask under the screen point, or null; elements on
        // layer 2 are never hit.
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
