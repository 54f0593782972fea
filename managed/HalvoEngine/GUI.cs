namespace HalvoEngine
{
    public sealed class GUI
    {
        public delegate void WindowFunction(int id);

        // Called by the engine's window list to run one window's function.
        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin skin, int forceRect,
                                                float width, float height, GUIStyle style)
        {
            if (func != null)
                func(id);
        }
    }
}
