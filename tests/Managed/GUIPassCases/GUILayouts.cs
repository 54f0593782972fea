using System;
using HalvoEngine;

namespace HalvoCases.GUIPassCases
{
    // Automatic layout: items, stacks and constraints measured and arranged, and the per-script and
    // per-window caches the layout event fills and the later events read.
    public static class GUILayouts
    {
        static GUILayoutItem Item(float minWidth, float maxWidth, float minHeight = 0, float maxHeight = 0,
                                  GUIStyle style = null)
        {
            GUILayoutItem item = new GUILayoutItem(minWidth, maxWidth, minHeight, maxHeight, style);
            item.stretchWidth = 0;
            item.stretchHeight = 0;
            return item;
        }

        static GUIStyle StyleWith(int marginLeft, int marginRight, int marginTop, int marginBottom,
                                  int paddingLeft = 0, int paddingRight = 0, int paddingTop = 0, int paddingBottom = 0)
        {
            GUIStyle style = new GUIStyle();
            style.stretchWidth = false;
            style.stretchHeight = false;
            style.margin.left = marginLeft;
            style.margin.right = marginRight;
            style.margin.top = marginTop;
            style.margin.bottom = marginBottom;
            style.padding.left = paddingLeft;
            style.padding.right = paddingRight;
            style.padding.top = paddingTop;
            style.padding.bottom = paddingBottom;
            return style;
        }

        static GUILayoutStack Stack(bool vertical, params GUILayoutItem[] children)
        {
            GUILayoutStack stack = new GUILayoutStack();
            stack.isVertical = vertical;
            stack.children.AddRange(children);
            return stack;
        }

        static GUILayoutConstraint C(int kind, object value)
        {
            return new GUILayoutConstraint(kind, value);
        }

        [Case]
        static void AnEmptyStackMeasuresItsPaddingWhateverItsConstraints()
        {
            GUILayoutStack stack = new GUILayoutStack();
            stack.style = StyleWith(9, 9, 9, 9, 3, 4, 5, 6);
            stack.ApplyConstraints(new[] { C(0, 100f), C(1, 80f), C(2, 200f) });
            stack.MeasureWidth();
            stack.MeasureHeight();
            Check.Equal(7f, stack.minWidth, "min width");
            Check.Equal(7f, stack.maxWidth, "max width");
            Check.Equal(11f, stack.minHeight, "min height");
            Check.Equal(11f, stack.maxHeight, "max height");
        }

        [Case]
        static void PositionsRoundHalfToEvenWhileTheRunningPositionKeepsFractions()
        {
            // Widths as data: the runtime folds a literal rounding differently.
            float[] widths = { 1.25f, 1.25f, 1.25f, 1.25f, 2.5f, 3.5f };
            float[] x = { 0, 1, 2, 4, 5, 8 };
            float[] w = { 1, 1, 1, 1, 2, 4 };
            GUILayoutStack row = Stack(false);
            foreach (float width in widths)
                row.children.Add(Item(width, width));
            row.MeasureWidth();
            row.ArrangeHorizontally(0, row.maxWidth);
            for (int i = 0; i < widths.Length; ++i)
            {
                Check.Equal(x[i], row.children[i].rect.x, "x of child " + i);
                Check.Equal(w[i], row.children[i].rect.width, "width of child " + i);
            }
        }

        [Case]
        static void StretchSharesDivideTheExtraAndTheLerpFillsTheRange()
        {
            GUILayoutItem one = Item(10, 10), two = Item(10, 10), none = Item(10, 10);
            one.stretchWidth = 1;
            two.stretchWidth = 2;
            GUILayoutStack row = Stack(false, one, two, none);
            row.MeasureWidth();
            Check.Equal(3, row.stretchableCountX, "stretch shares");
            row.ArrangeHorizontally(0, 100);
            // 70 pixels beyond every maximum: 70/3 per share.
            Check.Equal(new Rect(0, 0, 33, 0), one.rect, "one share");
            Check.Equal(new Rect(33, 0, 57, 0), two.rect, "two shares");
            Check.Equal(new Rect(90, 0, 10, 0), none.rect, "no share");

            // Between the sums of minima and maxima every child takes the same fraction of its range.
            GUILayoutItem a = Item(10, 30), b = Item(20, 60);
            GUILayoutStack ranged = Stack(false, a, b);
            ranged.MeasureWidth();
            ranged.ArrangeHorizontally(0, 60);
            Check.Equal(20f, a.rect.width, "a halfway");
            Check.Equal(40f, b.rect.width, "b halfway");
            Check.Equal(20f, b.rect.x, "b after a");
        }

        [Case]
        static void ConstraintsBoundTheSizesInArrayOrder()
        {
            var rows = new[] {
                new { label = "fixed width", min = 5f, max = 50f, c = C(0, 30f), minW = 30f, maxW = 30f, stretch = 0 },
                new { label = "max width below the minimum", min = 50f, max = 100f, c = C(3, 30f), minW = 30f, maxW = 30f, stretch = 0 },
                new { label = "min width above the maximum", min = 10f, max = 20f, c = C(2, 40f), minW = 40f, maxW = 40f, stretch = 1 },
                new { label = "stretch width", min = 10f, max = 20f, c = C(6, 3), minW = 10f, maxW = 20f, stretch = 3 },
                new { label = "kind 8", min = 10f, max = 20f, c = C(8, "any"), minW = 10f, maxW = 20f, stretch = 1 },
                new { label = "kind 12", min = 10f, max = 20f, c = C(12, 7f), minW = 10f, maxW = 20f, stretch = 1 },
                new { label = "spacing on an item", min = 10f, max = 20f, c = C(13, 4), minW = 10f, maxW = 20f, stretch = 1 },
            };
            foreach (var row in rows)
            {
                GUILayoutItem item = Item(row.min, row.max);
                item.stretchWidth = 1;
                item.ApplyConstraints(new[] { row.c });
                Check.Equal(row.minW, item.minWidth, row.label + ": min");
                Check.Equal(row.maxW, item.maxWidth, row.label + ": max");
                Check.Equal(row.stretch, item.stretchWidth, row.label + ": stretch");
            }

            GUILayoutItem unchanged = Item(1, 2);
            unchanged.ApplyConstraints(null);
            Check.That(unchanged.minWidth == 1 && unchanged.maxWidth == 2, "no constraints change nothing");

            GUILayoutItem wrong = Item(1, 2);
            Check.Throws<InvalidCastException>(() => wrong.ApplyConstraints(new[] { C(0, 5f), C(6, 2.5f) }),
                                               "a float for a stretch kind");
            Check.Equal(5f, wrong.minWidth, "the constraint before it was applied");
            Check.Throws<InvalidCastException>(() => Item(1, 2).ApplyConstraints(new[] { C(1, 5) }),
                                               "an int for a size kind");

            GUILayoutStack stack = Stack(false);
            stack.ApplyConstraints(new[] { C(13, 6), C(4, 10f) });
            Check.Equal(6f, stack.spacing, "a stack's spacing");
            Check.That(stack.userSpecifiedHeight && !stack.userSpecifiedWidth, "a height constraint marks the height");
        }

        [Case]
        static void MarginsPassThroughAStackWithoutAStyleAndAreAbsorbedByOneWithIt()
        {
            GUIStyle margined = StyleWith(3, 4, 5, 6);
            GUILayoutStack bare = Stack(true, Item(10, 10, 8, 8, margined));
            bare.MeasureWidth();
            Check.Equal(10f, bare.minWidth, "a bare stack adds no margin");
            Check.Equal(3, bare.margin.left, "it reports the left margin");
            Check.Equal(4, bare.margin.right, "and the right one");

            GUILayoutStack styled = Stack(true, Item(10, 10, 8, 8, margined));
            styled.style = StyleWith(0, 0, 0, 0, 1, 6, 0, 0);
            styled.MeasureWidth();
            Check.Equal(19f, styled.minWidth, "a styled stack pads by the larger of margin and padding");

            // Side by side, the children's vertical margins do not add to the height.
            GUILayoutStack row = Stack(false, Item(10, 10, 8, 8, margined), Item(10, 10, 12, 12, margined));
            row.style = StyleWith(0, 0, 0, 0);
            row.MeasureHeight();
            Check.Equal(12f, row.childMinHeight, "the tallest child alone");
            Check.Equal(23f, row.minHeight, "padded by the shared margins");

            // Spacers add their sizes but neither margins nor spacing; one spacing comes off all the same.
            GUIStyle spacer = GUILayoutUtility.spacerStyle;
            GUILayoutStack spaced = Stack(false, Item(10, 10, 0, 0, spacer), Item(10, 10, 0, 0, spacer));
            spaced.spacing = 4;
            spaced.MeasureWidth();
            Check.Equal(16f, spaced.childMinWidth, "two spacers of 10 with spacing 4");
            Check.That(!spacer.stretchWidth, "the spacer style does not stretch");
        }

        [Case]
        static void AScrollStackWiderThan32Measures32UnlessAMinimumWasSet()
        {
            GUIScrollLayoutStack scroll = new GUIScrollLayoutStack();
            scroll.children.Add(Item(100, 200));
            scroll.MeasureWidth();
            Check.Equal(32f, scroll.minWidth, "the view's minimum");
            Check.Equal(100f, scroll.calcMinWidth, "the content's own minimum");
            Check.Equal(200f, scroll.calcMaxWidth, "the content's own maximum");

            GUIScrollLayoutStack bounded = new GUIScrollLayoutStack();
            bounded.children.Add(Item(100, 200));
            bounded.minWidth = 50;
            bounded.maxWidth = 80;
            bounded.MeasureWidth();
            Check.Equal(50f, bounded.minWidth, "a minimum set before measuring");
            Check.Equal(80f, bounded.maxWidth, "a maximum set before measuring");
            Check.Equal(0, bounded.stretchWidth, "which stops the stretch");

            // Narrower than its content: the content keeps its minimum and asks for a scrollbar.
            bounded.ArrangeHorizontally(0, 60);
            Check.That(bounded.needsHorizontalScrollbar, "a scrollbar is needed");
            Check.Equal(100f, bounded.clientWidth, "the content's width");
            Check.Equal(60f, bounded.rect.width, "the view's width");

            // A scroll view built without scrollbar styles reserves no room for them.
            float before = bounded.calcMinHeight;
            Check.NoThrow(() => bounded.MeasureHeight(), "measuring with a scrollbar but no scrollbar style");
            Check.Equal(before, bounded.calcMinHeight, "the content's height");
            Check.Equal(0f, bounded.minHeight, "nothing reserved");
        }

        [Case]
        static void AnItemNeverHoldsANullStyle()
        {
            GUILayoutItem item = new GUILayoutItem(1, 2, 3, 4, null);
            Check.That(ReferenceEquals(GUIStyle.none, item.style), "made without a style");
            item.style = StyleWith(1, 2, 3, 4);
            item.style = null;
            Check.That(ReferenceEquals(GUIStyle.none, item.style), "given none later");
            Check.Equal(0, item.margin.left, "its margin is the empty style's");
            GUIStyle stretching = new GUIStyle();
            stretching.stretchWidth = true;
            stretching.stretchHeight = true;
            item.style = stretching;
            Check.That(item.stretchWidth == 1 && item.stretchHeight == 1, "a stretching style gives a share each way");
            stretching.stretchHeight = false;
            item.style = stretching;
            Check.That(item.stretchWidth == 1 && item.stretchHeight == 0, "and takes it back");
        }

        [Case]
        static void TheLayoutEventBuildsTheTreesAndTheOtherEventsReadThem()
        {
            ScreenHost.Open(300, 400);
            GUILayoutStack built = null;
            GUILayoutItem wide = null, narrow = null;
            bool readBack = false;
            Rect expectedRoot = new Rect(0, 0, 300, 400);
            using (GUIPass.Probe(e =>
            {
                GUILayoutStack root = GUILayoutUtility.current.topLevel;
                if (e.type == EventType.Layout)
                {
                    Check.Equal(0, root.children.Count, "every layout event starts from an empty root");
                    Check.That(root.windowID == -1 && root.maxWidth == 0 && root.stretchableCountX == 100,
                               "as a new stack is");
                    Check.Equal(1, GUILayoutUtility.current.layoutGroups.Count, "with only the root open");
                    Check.That(ReferenceEquals(root, GUILayoutUtility.current.layoutGroups.Peek()), "the root is open");
                    built = root;
                    wide = Item(500, 500, 20, 20);
                    narrow = Item(120, 120, 900, 900);
                    root.children.Add(wide);
                    root.children.Add(narrow);
                    return;
                }
                readBack = true;
                Check.That(ReferenceEquals(built, root), "a " + e.type + " event reads the last layout's root");
                Check.Equal(2, root.children.Count, "with its children");
                Check.Equal(expectedRoot, root.rect, "the root within the screen");
                Check.Equal(new Rect(0, 0, 500, 20), wide.rect, "the wide child keeps its width");
                Check.Equal(new Rect(0, 20, 120, 900), narrow.rect, "the tall child keeps its height");
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
                GUIPass.Send(GUIPass.MouseDown, 0, 0);
                Check.That(readBack, "the later events ran");

                // Smaller than the screen: the root takes its maximum.
                ScreenHost.Open(2000, 2000);
                expectedRoot = new Rect(0, 0, 500, 920);
                GUIPass.Send(GUIPass.Repaint, 0, 0);
                Check.Equal(new Rect(0, 0, 500, 920), built.rect, "the root at its maximum");
            }
            ScreenHost.Close();
        }

        [Case]
        static void TheFullScreenPassAndFloatingGroupsTakeTheirSizes()
        {
            ScreenHost.Open(640, 480);
            using (GUIPass.Probe(e =>
            {
                if (e.type != EventType.Layout)
                    return;
                GUILayoutUtility.current.topLevel.children.Add(Item(50, 50, 10, 10));
                GUILayoutStack floating = Stack(true, Item(100, 100, 40, 40));
                floating.rect = new Rect(30, 60, 0, 0);
                floating.ApplyConstraints(new[] { C(3, 70f), C(5, 30f) });
                GUILayoutUtility.current.windows.children.Add(floating);
                GUILayoutUtility.current.windows.cursor = 1;
                GUILayoutUtility.RunFullScreenLayout();
                Check.Equal(new Rect(0, 0, 640, 480), GUILayoutUtility.current.topLevel.rect, "the root over the screen");
                Check.Equal(new Rect(30, 60, 70, 30), floating.rect, "a floating group bounded by its constraints");
                Check.Equal(0, GUILayoutUtility.current.windows.cursor, "the cursor goes back to the start");
                GUILayoutUtility.current.windows.children.Add(Item(1, 1));
                Check.Throws<InvalidCastException>(() => GUILayoutUtility.LayoutFloatingGroups(GUILayoutUtility.current.windows),
                                                   "a floating child that is no stack");
                GUILayoutUtility.current.windows.children.Clear();
            }))
            {
                GUIPass.Send(GUIPass.Repaint, 0, 0);
            }
            ScreenHost.Close();
        }

        [Case]
        static void ScriptsAndWindowsKeepCachesOfTheirOwn()
        {
            GUILayoutCache script = GUILayoutUtility.SelectCache(4711, false);
            GUILayoutCache window = GUILayoutUtility.SelectCache(4711, true);
            Check.That(!ReferenceEquals(script, window), "one id, two tables");
            Check.That(ReferenceEquals(window.topLevel, GUILayoutUtility.current.topLevel), "the selected cache is current");
            Check.That(ReferenceEquals(script, GUILayoutUtility.SelectCache(4711, false)), "caches are kept");
            Check.That(ReferenceEquals(script.layoutGroups, GUILayoutUtility.current.layoutGroups), "with their open groups");
            Check.Equal(1, script.layoutGroups.Count, "a new cache has its root open");
            Check.That(ReferenceEquals(script.topLevel, script.layoutGroups.Peek()), "the root");
        }

        [Case]
        static void TheDescriptionNamesEveryItemOfTheTree()
        {
            GUILayoutItem leaf = Item(10, 20);
            GUILayoutStack tree = Stack(true, leaf, Stack(false, Item(1, 2)));
            string text = tree.ToString();
            Check.That(text.Contains("GUILayoutStack") && text.Contains("GUILayoutItem"), "types: " + text);
            // The root, three items and two closing lines.
            Check.Equal(6, text.Split('\n').Length, "one line per item: " + text);
            Check.Equal(0, GUILayoutItem.s_Indent, "the indentation goes back");
        }
    }
}
