using HalvoEngine;

// Drags the floor's view up and down between three stacked pages and snaps the main camera to a page
// when the finger lifts; other floor scripts move the camera to a page and may block the dragging.
public class ItemDragger : MonoBehaviour
{
    public const int Pressing = 0;
    public const int Dragging = 1;
    public const int Moving = 2;
    public const int Idle = 3;

    const float DragThreshold = 0.04f;
    const float PageMoveSeconds = 1.0f;
    const int LastPage = 2;

    public int state;
    public int previousState;
    public int page;
    public float pageHeight;
    public float pressCameraY;
    public float pressPointerY;
    public float lastPointerY;

    // While set, the scroller ignores input.
    public static bool blocked;

    public void Start()
    {
        blocked = false;
        state = Idle;
        page = 0;
        pageHeight = MeasurePageHeight();
    }

    float MeasurePageHeight()
    {
        Transform background = transform.root.FindChild(GameNamesFoundations.Children.PageBackground);
        if (background == null || background.renderer == null)
            return 0.0f;
        return background.renderer.bounds.size.y;
    }

    public void Update()
    {
        if (blocked || DirtyPlateBehaviour.anyHeld)
            return;
        switch (state)
        {
            case Idle:
            case Moving:
                if (Input.GetMouseButton(0))
                {
                    pressPointerY = PointerWorldY();
                    pressCameraY = Camera.main.transform.position.y;
                    previousState = state;
                    state = Pressing;
                }
                break;
            case Pressing:
                if (!Input.GetMouseButton(0))
                {
                    state = previousState;
                    previousState = Pressing;
                }
                else
                {
                    float y = PointerWorldY();
                    lastPointerY = y;
                    if (Mathf.Abs(y - pressPointerY) > DragThreshold)
                    {
                        PropertyTween.StopAll();
                        previousState = Pressing;
                        state = Dragging;
                    }
                }
                break;
            case Dragging:
                if (Input.GetMouseButton(0))
                    DragStep();
                else
                    Snap();
                break;
        }
    }

    void DragStep()
    {
        Transform cameraTransform = Camera.main.transform;
        Vector3 at = cameraTransform.position;
        float y = at.y - (PointerWorldY() - lastPointerY);
        float top = LastPage * pageHeight;
        if (y < 0.0f)
            y = 0.0f;
        else if (y > top)
            y = top;
        cameraTransform.position = new Vector3(at.x, y, at.z);
        lastPointerY = PointerWorldY();
    }

    // More than a tenth of a page on moves one page in that direction; less snaps back.
    void Snap()
    {
        float y = Camera.main.transform.position.y;
        float d = y - pressCameraY;
        if (d > 0.1f * pageHeight)
            y += 0.5f * pageHeight;
        else if (d < -0.1f * pageHeight)
            y -= 0.5f * pageHeight;
        int target = pageHeight != 0.0f ? Mathf.RoundToInt(y / pageHeight) : page;
        if (target < 0)
            target = 0;
        else if (target > LastPage)
            target = LastPage;
        GoToPage(target);
    }

    float PointerWorldY()
    {
        return Camera.main.ScreenToWorldPoint(Input.mousePosition).y;
    }

    public bool IsDragging()
    {
        return state == Dragging;
    }

    public int CurrentPage()
    {
        return page;
    }

    public void GoToPage(int newPage)
    {
        page = newPage;
        if (pageHeight == 0.0f)
            pageHeight = MeasurePageHeight();
        MoveCamera(PagePosition(newPage), PageMoveSeconds, GameNamesFoundations.Messages.OnScrollFinished);
    }

    public void GoToPageWithTime(int newPage, float duration)
    {
        blocked = true;
        page = newPage;
        MoveCamera(PagePosition(newPage), duration, GameNamesFoundations.Messages.OnScrollFinished);
    }

    public void ScrollTo(Vector3 position, float duration, bool keepBlocked)
    {
        blocked = true;
        MoveCamera(position, duration, keepBlocked
            ? GameNamesFoundations.Messages.OnScrollFinishedKeepBlocked
            : GameNamesFoundations.Messages.OnScrollFinished);
    }

    Vector3 PagePosition(int pageIndex)
    {
        Vector3 at = Camera.main.transform.position;
        return new Vector3(at.x, pageIndex * pageHeight, at.z);
    }

    void MoveCamera(Vector3 position, float duration, string completion)
    {
        PropertyTween.StartPositionTween(Camera.main.gameObject, PropertyTween.MakeArgs(
            "position", position, "duration", duration, "onend", completion, "onendtarget", gameObject));
        state = Moving;
    }

    public void OnScrollFinished()
    {
        blocked = false;
        OnScrollFinishedKeepBlocked();
    }

    public void OnScrollFinishedKeepBlocked()
    {
        PropertyTween.StopAllOn(Camera.main.gameObject);
        state = Idle;
        previousState = Moving;
    }
}
