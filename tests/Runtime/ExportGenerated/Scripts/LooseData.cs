using HalvoEngine;

namespace HalvoBindingTests
{
    // Script data made with new, which scripts should not do.
    public class LooseData : ScriptableObject
    {
        public static object Make()
        {
            return new LooseData();
        }
    }
}
