namespace HalvoBench
{
    // The falling drive, counting the bytes of each frame while the items lie still and while one is
    // carried. Prints "FallingRestBytes: N ..." and "FallingCarryBytes: N ..." before the drive's count.
    public sealed class FallingAllocDrive : HalvoDrives.FallingDrive
    {
        readonly FrameBytes m_Rest = new FrameBytes();
        readonly FrameBytes m_Carry = new FrameBytes();

        protected override void RestingFrame()
        {
            m_Rest.Mark();
        }

        protected override void CarriedFrame()
        {
            m_Carry.Mark();
        }

        protected override void Done()
        {
            System.Console.WriteLine(m_Rest.Line("FallingRestBytes:"));
            System.Console.WriteLine(m_Carry.Line("FallingCarryBytes:"));
        }
    }
}
