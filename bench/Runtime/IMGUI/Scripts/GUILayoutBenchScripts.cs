using System;
using HalvoEngine;

namespace HalvoBench
{
    // A layout event of 300 items through the engine's layout (a new tree, both measuring and both arranging
    // passes) against the same arithmetic over plain arrays.
    public static class LayoutEvent
    {
        const int kItems = 300;
        const int kScriptID = 4242;
        static GUIStyle s_Style;
        static float[] s_MinWidth, s_MaxWidth, s_Height;
        static int[] s_MarginLeft, s_MarginRight, s_MarginTop, s_MarginBottom;
        static float[] s_X, s_Width, s_Y, s_RectHeight;

        public static void Setup()
        {
            Event e = new Event();
            e.type = EventType.Layout;
            Event.current = e;
            s_Style = new GUIStyle();
            s_Style.stretchWidth = false;
            s_Style.margin.left = 4;
            s_Style.margin.right = 4;
            s_Style.margin.top = 2;
            s_Style.margin.bottom = 3;
            s_MinWidth = new float[kItems];
            s_MaxWidth = new float[kItems];
            s_Height = new float[kItems];
            s_MarginLeft = new int[kItems];
            s_MarginRight = new int[kItems];
            s_MarginTop = new int[kItems];
            s_MarginBottom = new int[kItems];
            s_X = new float[kItems];
            s_Width = new float[kItems];
            s_Y = new float[kItems];
            s_RectHeight = new float[kItems];
            for (int i = 0; i < kItems; ++i)
            {
                s_MinWidth[i] = MinWidth(i);
                s_MaxWidth[i] = MinWidth(i) + 40;
                s_Height[i] = Height(i);
                s_MarginLeft[i] = 4;
                s_MarginRight[i] = 4;
                s_MarginTop[i] = 2;
                s_MarginBottom[i] = 3;
            }
        }

        static float MinWidth(int i)
        {
            return 40 + (i % 7) * 10;
        }

        static float Height(int i)
        {
            return 18 + (i % 3);
        }

        // What a script's layout event does: a new root, its items, then the passes at the end of OnGUI.
        public static void Engine()
        {
            GUILayoutUtility.BeginLayout(kScriptID);
            GUILayoutStack root = GUILayoutUtility.current.topLevel;
            for (int i = 0; i < kItems; ++i)
            {
                float width = MinWidth(i), height = Height(i);
                root.children.Add(new GUILayoutItem(width, width + 40, height, height, s_Style));
            }
            GUILayoutUtility.RunLayout();
        }

        // The vertical stack's four passes over arrays: the same clamps, sums, gaps, lerp and rounding.
        public static void Arrays()
        {
            float screenWidth = 768, screenHeight = 1024;
            int n = kItems;
            float childMin = 0, childMax = 0;
            int left = 0, right = 0;
            for (int i = 0; i < n; ++i)
            {
                if (i == 0)
                {
                    left = s_MarginLeft[i];
                    right = s_MarginRight[i];
                }
                else
                {
                    left = Mathf.Min(s_MarginLeft[i], left);
                    right = Mathf.Min(s_MarginRight[i], right);
                }
                int horizontal = s_MarginLeft[i] + s_MarginRight[i];
                childMin = Mathf.Max((float)((double)s_MinWidth[i] + horizontal), childMin);
                childMax = Mathf.Max((float)((double)s_MaxWidth[i] + horizontal), childMax);
            }
            childMin -= left + right;
            childMax -= left + right;
            float rootMaxWidth = Mathf.Max(childMax, childMin);
            float width = Mathf.Min(screenWidth, rootMaxWidth);
            float x1 = -left, width1 = width + left + right;
            for (int i = 0; i < n; ++i)
            {
                s_X[i] = x1 + s_MarginLeft[i];
                s_Width[i] = Mathf.Clamp(width1 - (s_MarginLeft[i] + s_MarginRight[i]), s_MinWidth[i], s_MaxWidth[i]);
            }

            double sum = 0;
            int last = 0;
            for (int i = 0; i < n; ++i)
            {
                int gap = i == 0 ? 0 : Mathf.Max(last, s_MarginTop[i]);
                sum += (double)s_Height[i] + gap;
                last = s_MarginBottom[i];
            }
            float childHeight = (float)sum;
            float height = Mathf.Min(screenHeight, childHeight);
            float t = 0;
            float extra = 0;
            if (height > childHeight)
                extra = 0;
            double at = 0;
            last = 0;
            for (int i = 0; i < n; ++i)
            {
                float size = Mathf.Lerp(s_Height[i], s_Height[i], t) + extra * 0;
                int leading = i == 0 ? 0 : s_MarginTop[i];
                at = (float)(at + Mathf.Max(last, leading));
                last = s_MarginBottom[i];
                s_Y[i] = Mathf.Round((float)at);
                s_RectHeight[i] = Mathf.Round(size);
                at = (float)(at + size);
            }
        }

        public static void MarginReads()
        {
            RectOffset m = s_Style.margin;
            int sum = 0;
            for (int i = 0; i < kItems; ++i)
                sum += m.left;
            s_MarginLeft[0] = sum & 1;
        }

        // Managed bytes one engine layout event allocates, averaged over many.
        public static long BytesPerEvent()
        {
            const int events = 200;
            Engine();
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < events; ++i)
                Engine();
            return (GC.GetAllocatedBytesForCurrentThread() - before) / events;
        }
    }
}
