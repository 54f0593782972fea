using HalvoEngine;

namespace HalvoDrives
{
    // Waits for a scene the game does not have: its step runs past its limit and fails by name.
    public sealed class StalledDrive : SceneDrive
    {
        protected override void Prepare()
        {
            Step("waiting for a scene named Nowhere", 8, () => Application.loadedLevelName == "Nowhere", null);
        }
    }

    // Finishes at once with one failed check: the player must not end 0.
    public sealed class FailingCheckDrive : SceneDrive
    {
        protected override void Prepare()
        {
            Count(true, "a check that holds");
            Count(false, "a check that fails on purpose");
        }
    }

    // Not a behaviour: the player refuses it by name.
    public sealed class NotADrive
    {
    }
}

namespace HalvoDrives
{
    // The pointer calls reach the scripts as the finger does: pressed, moved and lifted at the screen points
    // given (origin at the bottom left), one frame later each.
    public sealed class PointerDrive : SceneDrive
    {
        static bool At(float x, float y)
        {
            Vector3 at = Input.mousePosition;
            return Mathf.Abs(at.x - x) < 0.01f && Mathf.Abs(at.y - y) < 0.01f;
        }

        protected override void Prepare()
        {
            After("pressing", 1, () => Press(new Vector3(100.0f, 200.0f, 0.0f)));
            Step("the press arrives", 2, () => Input.GetMouseButton(0), () =>
            {
                Count(At(100.0f, 200.0f), "pressed at (100, 200), the pointer is at " + Input.mousePosition);
                Equal(1, Input.touchCount, "touches while pressed");
                Move(new Vector3(300.0f, 400.0f, 0.0f));
            });
            Step("the move arrives", 2, () => !At(100.0f, 200.0f), () =>
            {
                Count(At(300.0f, 400.0f), "moved to (300, 400), the pointer is at " + Input.mousePosition);
                Count(Input.GetMouseButton(0), "still held after the move");
                Release(new Vector3(300.0f, 400.0f, 0.0f));
            });
            Step("the release arrives", 2, () => !Input.GetMouseButton(0), () =>
                Count(At(300.0f, 400.0f), "released at (300, 400), the pointer is at " + Input.mousePosition));
        }
    }
}
