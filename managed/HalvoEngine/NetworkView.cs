namespace HalvoEngine
{
    // Replicates a game object's state over the network.
    public class NetworkView : Behaviour
    {
    }
}
