using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Runner
{
    // The cases run in the engine itself: engine objects are made and destroyed through the internal
    // calls, and the host's frame advances the engine's time.
    public static class EngineWorld
    {
        [Case]
        static void MakesAndDestroysEngineObjects()
        {
            var made = new GameObject("Made by a case");
            Check.Equal("Made by a case", made.name, "the name read back");
            Check.NotNull(made.transform, "the new object's transform");
            Object.DestroyImmediate(made);
            Check.Null(made, "the destroyed object");
        }

        [Case]
        static void HostFramesAdvanceTheFrameCount()
        {
            int before = Time.frameCount;
            Host.Frame();
            Host.Frame();
            Check.Equal(before + 2, Time.frameCount, "the frame count after two frames");
        }

        [Case]
        static void ChecksReportWhatTheyFound()
        {
            Check.Equal("\"a\\n\\\"b\\\"\"", Check.Show("a\n\"b\""), "a string shown with its escapes");
            Check.Equal("0.1", Check.Show(0.1), "a double in the invariant culture");
            Check.Equal("'x'", Check.Show('x'), "a char");
            Check.Equal("null", Check.Show(null), "null");
        }
    }
}
