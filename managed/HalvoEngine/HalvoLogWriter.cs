using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace HalvoEngine
{
    // What the class library writes to its console goes to the engine's console.
    public sealed class HalvoLogWriter : TextWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToHalvoLog(string s);

        public static void Init()
        {
            Console.SetOut(new HalvoLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToHalvoLog(value.ToString());
        }

        public override void Write(string s)
        {
            WriteStringToHalvoLog(s);
        }
    }

    internal class ConsoleSetup
    {
        public static void Init()
        {
            HalvoLogWriter.Init();
        }
    }
}
