using HalvoEngine;

// A list of game-type names without their common prefix: pressing one sends every seated customer tapped
// afterwards on this floor visit to that mini-game.
public class GameTypePicker : MonoBehaviour
{
    public void Start()
    {
        foreach (Transform item in transform)
        {
            InputDispatcher target = item.GetComponent<InputDispatcher>();
            if (target != null)
                InputDispatcher.Subscribe(target, gameObject);
        }
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        if (hit == null || hit.dispatcher == null)
            return;
        Transform pressed = hit.dispatcher.transform;
        if (pressed.parent != transform)
            return;
        TextMesh label = pressed.GetComponent<TextMesh>();
        if (label != null)
            FloorController.SetForcedGameType(label.text);
    }
}
