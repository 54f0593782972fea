using System;
using HalvoCases;

namespace HalvoCases.Engine
{
    // The host routed the class library's console to the engine's when the engine assembly loaded.
    public static class ConsoleRouting
    {
        [Case]
        static void ConsoleWritesReachTheEngineConsole()
        {
            Host.StartCapture();
            Console.Write("abc");
            Check.Equal("abc", Host.TakeConsole(), "a string");
            Console.Write('x');
            Check.Equal("x", Host.TakeConsole(), "a character");
            Console.Write((string)null);
            Check.Equal("", Host.TakeConsole(), "a null string");
            Console.WriteLine("line");
            Check.Equal("line\n", Host.TakeConsole(), "a line");
            Console.Write("{0}+{1}", 1, 2);
            Check.Equal("1+2", Host.TakeConsole(), "a format");
            Console.Write("caf\u00e9");
            Check.Equal("caf\u00e9", Host.TakeConsole(), "text beyond ASCII");
            Host.StopCapture();
        }
    }
}
