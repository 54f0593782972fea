using HalvoEngine;

// A receiver that sends its own message again without end: once from Start through SendMessage, once in
// the first Update through BroadcastMessage. The engine stops each at its nesting bound with one error
// and play goes on.
public class ArgsMessageRecursion : MonoBehaviour
{
    int deepest;
    int received;
    bool broadcast;
    int updates;

    void Start()
    {
        Run(false);
    }

    void Update()
    {
        if (++updates == 1)
            Run(true);
    }

    void Run(bool byBroadcast)
    {
        deepest = 0;
        received = 0;
        broadcast = byBroadcast;
        Send(1);
        Debug.Log("ArgsMessageRecursion: " + (byBroadcast ? "BroadcastMessage" : "SendMessage") + " reached level " +
                  deepest + " in " + received + " calls");
    }

    void Send(int level)
    {
        if (broadcast)
            gameObject.BroadcastMessage("Recurse", level);
        else
            gameObject.SendMessage("Recurse", level);
    }

    void Recurse(int level)
    {
        ++received;
        if (level > deepest)
            deepest = level;
        Send(level + 1);
    }

    void OnApplicationQuit()
    {
        Debug.Log("ArgsMessageRecursion: " + updates + " updates");
    }
}
