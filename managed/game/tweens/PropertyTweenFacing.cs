using System.Collections.Generic;
using HalvoEngine;

// Turns its object toward the look target of its running move, shake and punch tweens after every frame's
// updates. Only objects whose tweens face a point carry one, so the other tweens cost no late update.
public class PropertyTweenFacing : MonoBehaviour
{
    internal readonly List<PropertyTween> tweens = new List<PropertyTween>();

    void LateUpdate()
    {
        int kept = 0;
        for (int i = 0; i < tweens.Count; ++i)
        {
            PropertyTween tween = tweens[i];
            if (tween == null || tween.disposed)
                continue;
            tweens[kept++] = tween;
            tween.FacingUpdate();
        }
        tweens.RemoveRange(kept, tweens.Count - kept);
        if (tweens.Count == 0)
            Destroy(this);
    }
}
