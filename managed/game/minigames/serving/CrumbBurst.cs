using HalvoEngine;

// The crumbs that fly from the mouth at the bite, coloured like the dish.
public class CrumbBurst : MonoBehaviour
{
    public void SetColour(Color c)
    {
        ParticleAnimator animator = GetComponent<ParticleAnimator>();
        Color[] ramp = animator.colorAnimation;
        int length = ramp != null ? ramp.Length : 0;
        var colours = new Color[length];
        for (int i = 0; i < length; ++i)
            colours[i] = c;
        animator.colorAnimation = colours;
    }

    public void Burst()
    {
        particleEmitter.Emit();
    }

    public void StopEmitting()
    {
        particleEmitter.emit = false;
    }
}
