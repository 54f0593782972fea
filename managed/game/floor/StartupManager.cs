using System.Collections;
using HalvoEngine;

// Asks the game's server for its configuration and downloads the promotion banner's picture. Answers of
// 2000 bytes or less are an error page, not a picture: they are fetched again, at most three times.
public class StartupManager : MonoBehaviour
{
    const int SmallestPicture = 2000;
    const int PictureRetries = 3;
    const string ResponseReceivedText = "Start-up configuration received";
    const string ResponseTimeText = "Start-up configuration arrived at ";
    const string RequestOkText = "OK";
    const string DownloadErrorText = "Start-up download failed: ";
    const string PictureReceivedText = "Banner picture received";
    const string PictureTimeText = "Banner picture arrived at ";
    const string PictureRetryText = "Banner picture too small, asking again";
    const string PictureGiveUpText = "Banner picture too small after every retry, going on without it";
    const string ResponseText = "Start-up configuration: ";

    public string bannerImageUrl = "";
    public string responseText = "";
    public string requestStatus = "";
    public Texture2D bannerTexture;
    public bool imageReady;
    public int imageRetries;
    public float responseTime;
    public float imageTime;
    public int imageDownloads;

    public bool ImageRetriesExhausted
    {
        get { return imageRetries >= PictureRetries; }
    }

    // Downloads the configuration at url and reads it when it arrives.
    public void BeginRequest(string url)
    {
        StartCoroutine(SettingsDownloadWait(new WWW(url)));
    }

    // Downloads bannerImageUrl into bannerTexture.
    public void BeginPictureDownload()
    {
        StartCoroutine(ImageDownloadWait(new WWW(bannerImageUrl)));
    }

    public virtual void ProcessResponse(WWW request)
    {
        Debug.Log(ResponseText + request.text);
    }

    public IEnumerator SettingsDownloadWait(WWW request)
    {
        yield return request;
        if (request.error == null)
        {
            Debug.Log(ResponseReceivedText);
            responseTime = Time.time;
            requestStatus = RequestOkText;
            Debug.Log(ResponseTimeText + responseTime);
            ProcessResponse(request);
            responseText = request.text;
        }
        else
        {
            Debug.Log(DownloadErrorText + request.error);
            requestStatus = request.error;
        }
    }

    public IEnumerator ImageDownloadWait(WWW request)
    {
        yield return request;
        if (request.error != null)
        {
            Debug.Log(DownloadErrorText + request.error);
            yield break;
        }
        if (request.size > SmallestPicture)
        {
            Debug.Log(PictureReceivedText);
            imageDownloads += 1;
            imageTime = Time.time;
            Debug.Log(PictureTimeText + imageTime);
            bannerTexture = new Texture2D(32, 32, (TextureFormat)4, false);
            request.LoadImageIntoTexture(bannerTexture);
            imageReady = true;
            yield break;
        }
        if (ImageRetriesExhausted)
        {
            Debug.Log(PictureGiveUpText);
            yield break;
        }
        Debug.Log(PictureRetryText);
        imageRetries += 1;
        request = new WWW(bannerImageUrl);
        StartCoroutine(ImageDownloadWait(request));
    }
}
