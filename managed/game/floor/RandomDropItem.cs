using HalvoEngine;

// An item a drop zone scattered: a press on it hands it to its zone.
public class RandomDropItem : MonoBehaviour
{
    public RandomDropZone zone;

    public void OnPressBegan()
    {
        if (zone != null)
            zone.SendMessage(GameNamesFloorExtras.Messages.CollectItem, this, SendMessageOptions.ReceiverOptional);
    }
}
