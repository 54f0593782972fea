using HalvoEngine;

// Tells one named object, once, that its own object has no children left. The receiver is looked up at
// start only: one that appears later is never told.
public class EmptyParentNotifier : MonoBehaviour
{
    public GameObject receiver;
    public bool sent;

    public void Start()
    {
        receiver = GameObject.Find(GameNamesFalling.SceneScripts.NotifierReceiver);
    }

    public void Update()
    {
        if (transform.childCount != 0 || sent || receiver == null)
            return;
        receiver.SendMessage(GameNamesFalling.SceneScripts.NotifierMessage);
        sent = true;
    }
}
