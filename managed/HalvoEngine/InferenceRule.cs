namespace HalvoEngine
{
    // How a tool infers what a marked member stands for; InferenceRuleAttribute keeps the member's name.
    public enum InferenceRule
    {
        None = 0,
        ByName = 1,
        ByType = 2,
    }
}
