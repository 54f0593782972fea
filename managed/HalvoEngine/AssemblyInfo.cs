using System.Reflection;

[assembly: AssemblyTitle("HalvoEngine")]
[assembly: AssemblyVersion("0.0.0.0")]

// The GUI pass, layout and window cases and the layout benchmark reach the layout trees directly.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoGUIPassCases")]
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("GUILayoutBenchScripts")]
