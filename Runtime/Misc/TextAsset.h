#pragma once
// An asset holding a text or arbitrary bytes (the length is explicit), and the base of the other
// text-carrying assets (shaders, scripts). Main thread; the strings live as long as the object.

#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"

class TextAsset : public NamedObject
{
public:
    typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char>> ScriptString;

    explicit TextAsset(MemoryLabel label);

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    const ScriptString& GetScript() const { return m_Script; }
    // Stores the text; unless keepEverything is set, a text that is not UTF-8 up to its first zero byte
    // keeps only its bytes of 126 and below. Always true.
    virtual bool SetScriptText(const ScriptString& text, bool keepEverything = true);
    // SetScriptText without keeping everything.
    virtual void SetScript(const ScriptString& text);
    // The class a script asset names; a plain text asset names none (the empty string).
    virtual const ScriptString& GetScriptClassName() const;
    const ScriptString& GetPathName() const { return m_PathName; }

    // m_Script, then m_PathName, each a string padded to 4 bytes, after NamedObject's fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_TextAsset; }
    static const char* GetClassStringStatic() { return "TextAsset"; }

protected:
    ScriptString m_Script;
    ScriptString m_PathName;
};

template <class TransferFunction> inline void TextAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", 1);
    transfer.Align();
    transfer.Transfer(m_PathName, "m_PathName");
    transfer.Align();
}

// How the text check asks whether a text (up to its first zero byte) makes a managed string; the
// scripting runtime installs its own answer. Without one the engine's UTF-8 decoder answers.
typedef bool (*TextAssetStringCheck)(const char* text);
void SetTextAssetStringCheck(TextAssetStringCheck check);

// Registers NamedObject first when it is missing.
void RegisterClass_TextAsset();
