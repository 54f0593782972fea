// The falling game's cases start each run from the floor kit's fresh statics.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoFallingCases")]
