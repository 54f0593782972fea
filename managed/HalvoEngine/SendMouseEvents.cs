namespace HalvoEngine
{
    // Called once per frame by the player loop.
    internal sealed class SendMouseEvents
    {
        static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
        }
    }
}
