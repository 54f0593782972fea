/*
 * Holds a text asset's bytes, moves them through the serializers and registers the class. Storing
 * a text first asks a check, either an installed callback or the engine's UTF-8 decoder, whether
 * the bytes make a string; the answer and the caller's flag decide between keeping them all and
 * filtering them. Reading and writing share one Transfer template, so both visit the fields in the
 * same order, and a text read that way does not pass through the check.
 */
#include "Runtime/Misc/TextAsset.h"

#include <cstring>

#include "Runtime/Misc/UTF8.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

TextAsset::TextAsset(MemoryLabel label)
    : NamedObject(label), m_Script(STLAllocator<char>(kMemTextAsset)),
      m_PathName(STLAllocator<char>(kMemTextAsset))
{
}

namespace
{
TextAssetStringCheck gStringCheck = nullptr;

bool DecodesAsUTF8(const char* text)
{
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = begin + std::strlen(text);
    while (begin < end)
    {
        // Scratch space whose contents are thrown away. A full buffer is no failure: begin then
        // stands at the sequence that did not fit and the next round goes on from there.
        uint16_t units[64];
        uint16_t* target = units;
        const Utf8ToUtf16Result result = DecodeUtf8ToUtf16(&begin, end, &target, units + 64, false);
        // A sequence cut short by the terminating zero gives kUtf8SourceEnd, so it also counts as
        // not UTF-8.
        if (result != kUtf8Ok && result != kUtf8TargetFull)
            return false;
    }
    return true;
}
} // namespace

void SetTextAssetStringCheck(TextAssetStringCheck check)
{
    gStringCheck = check;
}

bool TextAsset::SetScriptText(const ScriptString& text, bool keepEverything)
{
    m_Script = text;
    const bool makesString =
        gStringCheck != nullptr ? gStringCheck(m_Script.c_str()) : DecodesAsUTF8(m_Script.c_str());
    if (makesString || keepEverything)
        return true;
    // Bytes of 127 and above are dropped, the others keep their order.
    ScriptString filtered{STLAllocator<char>(kMemTextAsset)};
    filtered.reserve(text.size());
    for (char c : text)
    {
        // Without the cast, bytes of 128 and above would be negative where char is signed and
        // would pass the test. The bytes 61 FF 62 (hex) become 61 62.
        if (static_cast<unsigned char>(c) <= 126)
            filtered.push_back(c);
    }
    m_Script.swap(filtered);
    return true;
}

void TextAsset::SetScript(const ScriptString& text)
{
    SetScriptText(text, false);
}

const TextAsset::ScriptString& TextAsset::GetScriptClassName() const
{
    // One process-wide empty name, made on first use.
    static const ScriptString* const empty = new ScriptString(STLAllocator<char>(kMemTextAsset));
    return *empty;
}

int TextAsset::GetClassID() const
{
    return CLASS_TextAsset;
}

void TextAsset::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void TextAsset::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void TextAsset::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    // A text holds no references: only the named part has anything to visit.
    NamedObject::Transfer(transfer);
}

void TextAsset::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_TextAsset()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_TextAsset, CLASS_NamedObject, "TextAsset",
                          static_cast<int>(sizeof(TextAsset)), &ProduceObject<TextAsset>, false);
}
