using HalvoEngine;

namespace HalvoTests
{
    // A receiver that sends its own message again, one level deeper each time, until a limit: a runaway
    // recursion through SendMessage, SendMessageUpwards or BroadcastMessage when the limit is out of reach.
    public class MessageEcho : MonoBehaviour
    {
        static int how;
        static int limit;
        static int sendsPerLevel;
        static int deepest;
        static int received;

        // how: 0 SendMessage, 1 SendMessageUpwards, 2 BroadcastMessage.
        public static void Prepare(int sendHow, int deepestLevel, int sends)
        {
            how = sendHow;
            limit = deepestLevel;
            sendsPerLevel = sends;
            deepest = 0;
            received = 0;
        }

        // The deepest level reached and the number of calls received.
        public static string Report()
        {
            return deepest + " " + received;
        }

        public void Echo(int level)
        {
            ++received;
            if (level > deepest)
                deepest = level;
            if (level >= limit)
                return;
            for (int i = 0; i < sendsPerLevel; ++i)
            {
                if (how == 0)
                    gameObject.SendMessage("Echo", level + 1);
                else if (how == 1)
                    gameObject.SendMessageUpwards("Echo", level + 1);
                else
                    gameObject.BroadcastMessage("Echo", level + 1);
            }
        }
    }
}
