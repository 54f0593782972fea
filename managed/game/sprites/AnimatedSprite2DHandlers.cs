// Told when an animated 2D sprite's clip completes (also when a Play is refused), with the id asked for.
public delegate void AnimationCompleteHandler2D(AnimatedSprite2D sprite, int clipId);

// Told when an animated 2D sprite shows a frame that raises its event.
public delegate void AnimationFrameEventHandler2D(AnimatedSprite2D sprite, SpriteAnimationClip2D clip,
                                                  SpriteAnimationFrame2D frame, int frameIndex);
