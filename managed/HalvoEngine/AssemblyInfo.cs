using System.Reflection;

[assembly: AssemblyTitle("HalvoEngine")]
[assembly: AssemblyVersion("0.0.0.0")]
