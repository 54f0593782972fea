namespace HalvoBench
{
    // The placement drive, counting the bytes of each frame while the scene waits for the cloth and while
    // the cake or an item is carried. Prints "PlacementWaitBytes: N ..." and "PlacementCarryBytes: N ...".
    public sealed class PlacementAllocDrive : HalvoDrives.PlacementDrive
    {
        readonly FrameBytes m_Wait = new FrameBytes();
        readonly FrameBytes m_Carry = new FrameBytes();

        protected override void WaitingFrame()
        {
            m_Wait.Mark();
        }

        protected override void CarriedFrame()
        {
            m_Carry.Mark();
        }

        protected override void Done()
        {
            System.Console.WriteLine(m_Wait.Line("PlacementWaitBytes:"));
            System.Console.WriteLine(m_Carry.Line("PlacementCarryBytes:"));
        }
    }
}
