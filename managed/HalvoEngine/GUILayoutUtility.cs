using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Drives the automatic layout across the events of a frame: per script and per window a cache of the
    // trees built on the layout event, measured and arranged at its end, and read back by the later events.
    // The caches are kept for the whole run.
    public sealed class GUILayoutUtility
    {
        static readonly Dictionary<int, GUILayoutCache> s_LayoutCaches = new Dictionary<int, GUILayoutCache>();
        static readonly Dictionary<int, GUILayoutCache> s_WindowCaches = new Dictionary<int, GUILayoutCache>();

        // Never replaced; its three references point into the cache of the code running now.
        internal static readonly GUILayoutCache current = new GUILayoutCache();

        static GUIStyle s_SpacerStyle;

        const int kLayoutEvent = (int)EventType.Layout;

        internal static GUILayoutCache SelectCache(int id, bool isWindow)
        {
            Dictionary<int, GUILayoutCache> table = isWindow ? s_WindowCaches : s_LayoutCaches;
            GUILayoutCache cache;
            if (!table.TryGetValue(id, out cache))
            {
                cache = new GUILayoutCache();
                table[id] = cache;
            }
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
            return cache;
        }

        static bool IsLayoutEvent()
        {
            Event e = Event.current;
            return e != null && (int)e.type == kLayoutEvent;
        }

        internal static void BeginLayout(int id)
        {
            GUILayoutCache cache = SelectCache(id, false);
            if (IsLayoutEvent())
            {
                current.topLevel = cache.topLevel = FreshRoot(cache.topLevel);
                current.layoutGroups.Clear();
                current.layoutGroups.Push(current.topLevel);
                current.windows = cache.windows = FreshRoot(cache.windows);
                return;
            }
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
        }

        internal static void BeginWindowLayout(int windowID, GUIStyle style, GUILayoutConstraint[] constraints)
        {
            GUILayoutCache cache = SelectCache(windowID, true);
            if (IsLayoutEvent())
            {
                GUILayoutStack root = FreshRoot(cache.topLevel);
                root.style = style;
                root.windowID = windowID;
                if (constraints != null)
                    root.ApplyConstraints(constraints);
                current.topLevel = cache.topLevel = root;
                current.layoutGroups.Clear();
                current.layoutGroups.Push(root);
                current.windows = cache.windows = FreshRoot(cache.windows);
                return;
            }
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
        }

        // A root as a new stack is. The cache's last root is taken again: the trees of a cache are replaced
        // on every layout event and nothing else keeps them, and a new stack would make an engine record for
        // its margin on every layout event of every script.
        static GUILayoutStack FreshRoot(GUILayoutStack last)
        {
            if (last == null || last.GetType() != typeof(GUILayoutStack))
                return new GUILayoutStack();
            last.ResetForLayout();
            return last;
        }

        // The root at most as large as the screen; a window's content as one group of the window's size.
        internal static void RunLayout()
        {
            GUILayoutStack root = current.topLevel;
            if (root.windowID == -1)
            {
                root.MeasureWidth();
                root.ArrangeHorizontally(0, Mathf.Min(Screen.width, root.maxWidth));
                root.MeasureHeight();
                root.ArrangeVertically(0, Mathf.Min(Screen.height, root.maxHeight));
            }
            else
            {
                LayoutOneGroup(root);
            }
            LayoutFloatingGroups(current.windows);
        }

        internal static void RunFullScreenLayout()
        {
            GUILayoutStack root = current.topLevel;
            root.MeasureWidth();
            root.ArrangeHorizontally(0, Screen.width);
            root.MeasureHeight();
            root.ArrangeVertically(0, Screen.height);
            LayoutFloatingGroups(current.windows);
        }

        internal static void LayoutFloatingGroups(GUILayoutStack root)
        {
            for (int i = 0; i < root.children.Count; ++i)
                LayoutOneGroup((GUILayoutStack)root.children[i]);
            root.ResetCursor();
        }

        // The size bounds from before measuring (the group's constraints) bound the measured size.
        internal static void LayoutOneGroup(GUILayoutStack group)
        {
            if (!group.isWindow)
            {
                float minWidth = group.minWidth, maxWidth = group.maxWidth;
                group.MeasureWidth();
                group.ArrangeHorizontally(group.rect.x, Mathf.Clamp(group.maxWidth, minWidth, maxWidth));
                float minHeight = group.minHeight, maxHeight = group.maxHeight;
                group.MeasureHeight();
                group.ArrangeVertically(group.rect.y, Mathf.Clamp(group.maxHeight, minHeight, maxHeight));
                return;
            }
            group.MeasureWidth();
            Rect r = Internal_GetWindowRect(group.windowID);
            group.ArrangeHorizontally(r.x, Mathf.Clamp(r.width, group.minWidth, group.maxWidth));
            group.MeasureHeight();
            group.ArrangeVertically(r.y, Mathf.Clamp(r.height, group.minHeight, group.maxHeight));
            Internal_MoveWindow(group.windowID, group.rect);
        }

        // Marks spacer items by identity; the style never stretches horizontally.
        internal static GUIStyle spacerStyle
        {
            get
            {
                if (s_SpacerStyle == null)
                    s_SpacerStyle = new GUIStyle();
                s_SpacerStyle.stretchWidth = false;
                return s_SpacerStyle;
            }
        }

        internal static bool IsSpacer(GUILayoutItem item)
        {
            return s_SpacerStyle != null && ReferenceEquals(item.style, s_SpacerStyle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Rect Internal_GetWindowRect(int windowID);

        // The window's rectangle; all zeros when no window has the id.
        internal static Rect GetWindowRect(int windowID)
        {
            return Internal_GetWindowRect(windowID);
        }

        internal static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
    }
}
