using HalvoEngine;

// A behaviour whose field points at the build's holder, which is never written.
[ContentResources]
public sealed class HolderLinkResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        PivotZoomRig rig = s.Add<PivotZoomRig>(s.Root("Pointer"));
        rig.origin = s.Holder.transform;
    }
}
