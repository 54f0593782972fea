using System.Runtime.InteropServices;
using HalvoEngine.SocialPlatforms;

namespace HalvoEngine.SocialPlatforms.GameCenter
{
    // Written field by field by the engine's game-service layer (it finds the fields by name).
    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;

        public SocialUserProfile MakeProfile()
        {
            return new SocialUserProfile(userName, userID, isFriend == 1, ProfileState.Offline, image);
        }

        public void StoreInto(ref SocialUserProfile[] profiles, int index)
        {
            if (profiles == null || index < 0 || index >= profiles.Length)
            {
                Debug.Log("Profile index " + index + " lies outside the list of " +
                          (profiles == null ? 0 : profiles.Length) + " profiles; nothing stored");
                return;
            }
            profiles[index] = MakeProfile();
        }
    }
}
