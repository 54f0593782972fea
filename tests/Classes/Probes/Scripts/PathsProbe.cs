using System;
using System.IO;
using HalvoEngine;

// Says where the application's data lie and reads the file the test put under the streaming assets.
public class PathsProbe : MonoBehaviour
{
    const string FileName = "probe.txt";

    void Start()
    {
        Debug.Log("PathsProbe: dataPath " + Application.dataPath);
        Debug.Log("PathsProbe: streamingAssetsPath " + Application.streamingAssetsPath);
        string path = Path.Combine(Application.streamingAssetsPath, FileName);
        try
        {
            Debug.Log("PathsProbe: " + FileName + " holds '" + File.ReadAllText(path) + "'");
        }
        catch (Exception e)
        {
            Debug.Log("PathsProbe: " + FileName + " can't be read: " + e.GetType().Name);
        }
    }
}
