using System.Collections.Generic;

namespace HalvoEngine
{
    // The layout trees of one script's GUI code or one window: kept between the events of a frame so that
    // the events after the layout event read back the rectangles it computed.
    internal sealed class GUILayoutCache
    {
        internal GUILayoutStack topLevel = new GUILayoutStack();
        internal Stack<GUILayoutStack> layoutGroups = new Stack<GUILayoutStack>();
        internal GUILayoutStack windows = new GUILayoutStack();

        internal GUILayoutCache()
        {
            layoutGroups.Push(topLevel);
        }
    }
}
