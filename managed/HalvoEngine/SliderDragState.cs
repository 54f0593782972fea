namespace HalvoEngine
{
    // Where a slider's thumb drag began, kept per control id between events.
    internal sealed class SliderDragState
    {
        // The pointer's offset along the slider when the drag began.
        public float dragStartPos;
        public float dragStartValue;
        public bool isDragging;
    }
}
