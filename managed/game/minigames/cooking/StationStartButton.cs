using HalvoEngine;

// The button held down while the station cooks; the director enables it once the lid is closed.
public class StationStartButton : MonoBehaviour
{
    public TimedItemController station;

    public void Start()
    {
        station = (TimedItemController)Object.FindObjectOfType(typeof(TimedItemController));
    }

    public void Update()
    {
        if (Input.GetMouseButtonUp(0) && station.started)
            GetComponent<SpriteControl>().Refresh();
    }

    public void OnPressBegan()
    {
        station.Press();
    }

    // Reached by name only.
    public void ShowState(bool pressed)
    {
        GetComponent<SpriteControl>().PlayAnimation(pressed ? 0 : 1);
    }

    public void SetActive(bool active)
    {
        GetComponent<SpriteControl>().PlayAnimation(1);
        collider.enabled = active;
    }
}
