using HalvoEngine;

namespace HalvoBench
{
    // The same count over the empty scene: what the player's own frame allocates (its drive, the kept
    // objects), which every game frame above includes. Prints "EmptyBytes: N ...".
    public sealed class EmptyAllocDrive : HalvoDrives.SceneDrive
    {
        const int Frames = 90;

        readonly FrameBytes m_Empty = new FrameBytes();

        protected override void Prepare()
        {
            Step("the floor is up", 300, () => Application.loadedLevelName == GameNames.Scenes.Floor,
                 () => Application.LoadLevel(GameNames.Scenes.Empty));
            Step("the empty scene is up", 300, () => Application.loadedLevelName == GameNames.Scenes.Empty, null);
            int left = Frames;
            Step("the empty scene's frames", Frames + 1, () =>
            {
                m_Empty.Mark();
                return left-- <= 0;
            }, () => System.Console.WriteLine(m_Empty.Line("EmptyBytes:")));
        }
    }
}
