using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Engine
{
    public static class InferenceRules
    {
        [Case]
        static void TheRuleIsItsText()
        {
            Check.Equal("ByName", new InferenceRuleAttribute(InferenceRule.ByName).ToString(), "from a member");
            Check.Equal("None", new InferenceRuleAttribute(InferenceRule.None).ToString(), "from the zero member");
            Check.Equal("custom rule", new InferenceRuleAttribute("custom rule").ToString(), "from a string");
            Check.Equal(null, new InferenceRuleAttribute((string)null).ToString(), "from null");
        }
    }
}
