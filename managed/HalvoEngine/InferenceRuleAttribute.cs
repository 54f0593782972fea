using System;

namespace HalvoEngine
{
    // Carries a rule as text; the enumeration form stores the member's name.
    public class InferenceRuleAttribute : Attribute
    {
        private readonly string rule;

        public InferenceRuleAttribute(InferenceRule rule) : this(rule.ToString())
        {
        }

        public InferenceRuleAttribute(string rule)
        {
            this.rule = rule;
        }

        public override string ToString()
        {
            return rule;
        }
    }
}
