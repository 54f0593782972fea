#pragma once
// A texture's sampler settings (filter, anisotropy, mip-map bias, wrap) and the global anisotropic
// filtering policy every texture's anisotropy answers to. The globals belong to the main thread.

class TextureSettings
{
public:
    enum FilterMode
    {
        kFilterNearest = 0,
        kFilterBilinear = 1,
        kFilterTrilinear = 2,
    };
    enum WrapMode
    {
        kWrapRepeat = 0,
        kWrapClamp = 1,
    };
    // The global anisotropic mode: off for every texture, each texture's own setting, or forced on.
    enum AnisotropicMode
    {
        kAnisoDisabled = 0,
        kAnisoEnabled = 1,
        kAnisoForceEnabled = 2,
    };
    enum
    {
        kMinAnisoLimit = 1,
        kMaxAnisoLimit = 16,
    };

    TextureSettings();
    void Reset();
    // Brings filter and wrap values read from files into 0-2 and 0-1.
    void CheckConsistency();

    int m_FilterMode;
    int m_Aniso;
    float m_MipBias;
    int m_WrapMode;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    // Stores the mode and the limits it stands for ((1, 1) off, (9, 16) forced, (1, 16) otherwise); when
    // the mode differs from the stored one, or force is set, every loaded texture applies its settings again.
    static void SetAnisotropicMode(int mode, bool force);
    static int GetAnisotropicMode();
    static void GetAnisoLimits(int& minAniso, int& maxAniso);
    // Limits outside 1-16 are logged and kept (the device clamps to what it has).
    static void SetAnisoLimits(int minAniso, int maxAniso);
};
