using System;

namespace HalvoEngine.SocialPlatforms
{
    // An achievement as scripts see it: progress in percent, 100 meaning completed.
    public interface IAchievement
    {
        string id { get; set; }
        double progress { get; set; }
        bool completed { get; }
        bool hidden { get; }
        DateTime reportedDate { get; }
    }
}
