
namespace HalvoEngine.SocialPlatforms
{
    // Ranks from `from` (counted from 1), `count` of them.
    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }
}
