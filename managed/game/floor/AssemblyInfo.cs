using System.Reflection;

[assembly: AssemblyTitle("Assembly-CSharp")]
[assembly: AssemblyVersion("0.0.0.0")]
