// One scene's (or the resources file's) builder: makes its objects through the build it is given.
public abstract class ContentBuilder
{
    public abstract void Build(SceneBuild s);
}
