using System;

namespace HalvoEngine
{
    // The thumb of a slider or a scrollbar for one call: dragging maps pointer travel linearly onto the
    // value, a press on the track pages by 90 % of the thumb's size (repeating while held, first after
    // 250 ms, then every 30 ms). Arithmetic runs in double precision on the float inputs.
    internal struct SliderHandler
    {
        const int kMinThumbHitSize = 12;
        static readonly TimeSpan kFirstRepeat = TimeSpan.FromMilliseconds(250);
        static readonly TimeSpan kNextRepeat = TimeSpan.FromMilliseconds(30);
        static bool s_FactoryRegistered;

        readonly Rect position;
        readonly float currentValue;
        readonly float size;
        readonly float start;
        readonly float end;
        readonly GUIStyle slider;
        readonly GUIStyle thumb;
        readonly bool horiz;
        readonly int id;

        public SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle slider,
                             GUIStyle thumb, bool horiz, int id)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.slider = slider;
            this.thumb = thumb;
            this.horiz = horiz;
            this.id = id;
        }

        public float Handle()
        {
            if (slider == null || thumb == null)
                return currentValue;
            switch (Event.current.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    return OnMouseDown();
                case EventType.MouseDrag:
                    return OnMouseDrag();
                case EventType.MouseUp:
                    return OnMouseUp();
                case EventType.Repaint:
                    return OnRepaint();
                default:
                    return currentValue;
            }
        }

        float OnMouseDown()
        {
            if (!position.Contains(Event.current.mousePosition) || IsEmptySlider())
                return currentValue;
            GUI.sliderTroughSide = 0;
            GUIUtility.hotControl = id;
            Event.current.Use();
            if (ThumbSelectionRect().Contains(Event.current.mousePosition))
            {
                StartDraggingWithValue(ClampedCurrentValue());
                return currentValue;
            }
            GUI.changed = true;
            if (SupportsPageMovements())
            {
                DragState().isDragging = false;
                GUI.nextArrowStepTime = GUI.now + kFirstRepeat;
                GUI.sliderTroughSide = CurrentScrollTroughSide();
                return PageMovementValue();
            }
            float value = ValueForCurrentMousePosition();
            StartDraggingWithValue(value);
            return Clamp(value);
        }

        float OnMouseDrag()
        {
            if (GUIUtility.hotControl != id)
                return currentValue;
            SliderDragState state = DragState();
            if (!state.isDragging)
                return currentValue;
            GUI.changed = true;
            Event.current.Use();
            double moved = ((double)MousePosition() - state.dragStartPos) / ValuesPerPixel();
            return Clamp((float)(state.dragStartValue + moved));
        }

        float OnMouseUp()
        {
            if (GUIUtility.hotControl == id)
            {
                Event.current.Use();
                GUIUtility.hotControl = 0;
            }
            return currentValue;
        }

        float OnRepaint()
        {
            slider.Draw(position, GUIContent.emptyContent, id);
            // A slider without a range has no thumb position (it would be NaN): the track alone shows.
            if (IsEmptySlider())
                return currentValue;
            thumb.Draw(ThumbRect(), GUIContent.emptyContent, id);
            if (GUIUtility.hotControl != id || !position.Contains(Event.current.mousePosition))
                return currentValue;
            if (ThumbRect().Contains(Event.current.mousePosition))
            {
                // Paging stops once the thumb has reached the pointer.
                if (GUI.sliderTroughSide != 0)
                    GUIUtility.hotControl = 0;
                return currentValue;
            }
            GUI.InternalRepaintEditorWindow();
            DateTime now = GUI.now;
            if (now < GUI.nextArrowStepTime)
                return currentValue;
            if (CurrentScrollTroughSide() != GUI.sliderTroughSide)
                return currentValue;
            GUI.nextArrowStepTime = now + kNextRepeat;
            if (SupportsPageMovements())
            {
                DragState().isDragging = false;
                GUI.changed = true;
                return PageMovementValue();
            }
            return ClampedCurrentValue();
        }

        bool IsEmptySlider()
        {
            return start == end;
        }

        bool SupportsPageMovements()
        {
            return size != 0f && GUI.usePageScrollbars;
        }

        float PageMovementValue()
        {
            double sign = end < start ? -1.0 : 1.0;
            double step = (double)size * sign * (double)0.9f;
            double value = ThumbFarEdge() < MousePosition() ? currentValue + step : currentValue - step;
            return Clamp((float)value);
        }

        int CurrentScrollTroughSide()
        {
            float pointer = horiz ? Event.current.mousePosition.x : Event.current.mousePosition.y;
            Rect thumbRect = ThumbRect();
            float thumbStart = horiz ? thumbRect.x : thumbRect.y;
            return pointer > thumbStart ? 1 : -1;
        }

        float ThumbFarEdge()
        {
            Rect thumbRect = ThumbRect();
            return horiz ? thumbRect.xMax - position.x : thumbRect.yMax - position.y;
        }

        float ValueForCurrentMousePosition()
        {
            Rect thumbRect = ThumbRect();
            double extent = horiz ? thumbRect.width : thumbRect.height;
            return (float)(((double)MousePosition() - extent * 0.5) / ValuesPerPixel() + start - (double)size * 0.5);
        }

        float Clamp(float value)
        {
            float minimum = MinValue();
            float maximum = MaxValue();
            if (value < minimum)
                return minimum;
            if (value > maximum)
                return maximum;
            return value;
        }

        float MinValue()
        {
            return Math.Min(start, end);
        }

        float MaxValue()
        {
            return (float)((double)Math.Max(start, end) - size);
        }

        float ClampedCurrentValue()
        {
            return Clamp(currentValue);
        }

        // The thumb grown to at least 12 pixels each way about its centre, so a thin one can be caught.
        Rect ThumbSelectionRect()
        {
            Rect rect = ThumbRect();
            if (rect.width < kMinThumbHitSize)
            {
                rect.x -= (kMinThumbHitSize - rect.width) / 2f;
                rect.width = kMinThumbHitSize;
            }
            if (rect.height < kMinThumbHitSize)
            {
                rect.y -= (kMinThumbHitSize - rect.height) / 2f;
                rect.height = kMinThumbHitSize;
            }
            return rect;
        }

        void StartDraggingWithValue(float dragStartValue)
        {
            SliderDragState state = DragState();
            state.dragStartPos = MousePosition();
            state.dragStartValue = dragStartValue;
            state.isDragging = true;
        }

        SliderDragState DragState()
        {
            if (!s_FactoryRegistered)
            {
                GUIControlStateCache.RegisterFactory(typeof(SliderDragState), () => new SliderDragState());
                s_FactoryRegistered = true;
            }
            return (SliderDragState)GUIUtility.GetControlState(typeof(SliderDragState), id);
        }

        Rect ThumbRect()
        {
            double p = ValuesPerPixel();
            double c = ClampedCurrentValue();
            RectOffset pad = slider.padding;
            double thumbSize = ThumbSize();
            double along = start < end ? (c - start) * p : (c + size - start) * p;
            double length = start < end ? size * p + thumbSize : size * -p + thumbSize;
            if (horiz)
                return new Rect((float)(position.x + pad.left + along), position.y + pad.top, (float)length,
                                position.height - pad.vertical);
            return new Rect(position.x + pad.left, (float)(position.y + pad.top + along),
                            position.width - pad.horizontal, (float)length);
        }

        // Pixels per unit of value (negative when end is below start).
        double ValuesPerPixel()
        {
            RectOffset pad = slider.padding;
            double extent = horiz ? (double)position.width - pad.horizontal : (double)position.height - pad.vertical;
            return (extent - ThumbSize()) / ((double)end - start);
        }

        float ThumbSize()
        {
            float fixedSize = horiz ? thumb.fixedWidth : thumb.fixedHeight;
            if (fixedSize != 0f)
                return fixedSize;
            return horiz ? thumb.padding.horizontal : thumb.padding.vertical;
        }

        float MousePosition()
        {
            Vector2 pointer = Event.current.mousePosition;
            return horiz ? pointer.x - position.x : pointer.y - position.y;
        }
    }
}
