/*
 * Answers the family, style name and flags of known font files from rows compiled into the
 * program, without touching the disk. The constant rows are copied into a map keyed by file base
 * name when a lookup finds that map empty, and later lookups read the map alone. An unknown name
 * is reported as a miss, which lets the caller open the file itself.
 */
#include "Runtime/Filters/Misc/FontFileTable.h"

#include <map>

namespace
{
// One row as it stands in the array. It holds plain pointers to string literals, so the array
// needs no construction at start-up; BuildFontFileTable turns the rows into FontFileInfo values
// that own their strings.
struct FontFileRow
{
    // The lookup key, so it must be unique: of two rows with the same base name the later one
    // would win. "AppleColorEmoji" and "AppleColorEmoji@2x" are two keys with different face
    // flags.
    const char* baseName;
    // Has to match the requested family exactly, leading dot included, as in ".LastResort". It can
    // differ from the file name: "STHeiti-Light" answers "Heiti TC".
    const char* family;
    // Decides between files that share family and style bits, and does not set the style itself.
    // "GeezaProBold" has the name "Bold" but flags 0, so its key is plain Geeza Pro, and as "Bold"
    // is not "Regular" it does not displace "GeezaPro".
    const char* styleName;
    // FreeType's numbering, 1 for italic and 2 for bold, which is the reverse of the bits in a
    // FontRef. "ArialBold" has 2 here and ends up under style 1.
    long styleFlags;
    // The scan of the system folders tests bit 0, the scalable flag, and skips faces without it.
    // The values in the rows are all odd, so each known file passes: 25 & 1 is 1.
    long faceFlags;
};

// The device's system font files: their base names with the names and FreeType flags their first face
// gives, so those files need not be opened to enter the system font map.
const FontFileRow kFontFileRows[] = {
    {"AppleColorEmoji", "Apple Color Emoji", "Regular", 0, 25},
    {"AppleGothic", "AppleGothic", "Regular", 0, 57},
    {"Arial", "Arial", "Regular", 0, 89},
    {"ArialBold", "Arial", "Bold", 2, 89},
    {"ArialBoldItalic", "Arial", "Bold Italic", 3, 89},
    {"ArialHB", "Arial Hebrew", "Regular", 0, 25},
    {"ArialHBBold", "Arial Hebrew", "Bold", 2, 25},
    {"ArialItalic", "Arial", "Italic", 1, 89},
    {"ArialRoundedMTBold", "Arial Rounded MT Bold", "Regular", 0, 89},
    {"BanglaSangamMN", "Bangla Sangam MN", "Regular", 0, 25},
    {"CourierNew", "Courier New", "Regular", 0, 31},
    {"CourierNewBold", "Courier New", "Bold", 2, 29},
    {"CourierNewBoldItalic", "Courier New", "Bold Italic", 3, 29},
    {"CourierNewItalic", "Courier New", "Italic", 1, 29},
    {"DB_LCD_Temp-Black", "DB LCD Temp", "Black", 0, 25},
    {"DevanagariSangamMN", "Devanagari Sangam MN", "Regular", 0, 89},
    {"Fallback", ".PhoneFallback", "Regular", 0, 25},
    {"GeezaPro", "Geeza Pro", "Regular", 0, 25},
    {"GeezaProBold", "Geeza Pro", "Bold", 0, 25},
    {"Georgia", "Georgia", "Regular", 0, 25},
    {"GeorgiaBold", "Georgia", "Bold", 2, 25},
    {"GeorgiaBoldItalic", "Georgia", "Bold Italic", 3, 25},
    {"GeorgiaItalic", "Georgia", "Italic", 1, 25},
    {"GujaratiSangamMN", "Gujarati Sangam MN", "Regular", 0, 25},
    {"GurmukhiMN", "Gurmukhi MN", "Regular", 0, 89},
    {"HKGPW3UI", ".HKGPW3UI", "Regular", 0, 89},
    {"HiraginoKakuGothicProNW3", "Hiragino Kaku Gothic ProN", "W3", 0, 57},
    {"HiraginoKakuGothicProNW6", "Hiragino Kaku Gothic ProN", "W6", 2, 57},
    {"Kailasa", "Kailasa", "Bold", 0, 89},
    {"KannadaSangamMN", "Kannada Sangam MN", "Regular", 0, 25},
    {"LastResort", ".LastResort", "Regular", 0, 25},
    {"LockClock", ".Lock Clock", "Light", 0, 89},
    {"MalayalamSangamMN", "Malayalam Sangam MN", "Regular", 0, 25},
    {"OriyaSangamMN", "Oriya Sangam MN", "Regular", 0, 25},
    {"PhoneKeyCaps", ".PhoneKeyCaps", "Regular", 2, 89},
    {"PhoneKeyCapsTwo", ".PhoneKeyCapsTwo", "Regular", 2, 89},
    {"PhonepadTwo", ".PhonepadTwo", "Regular", 0, 89},
    {"STHeiti-Light", "Heiti TC", "Light", 0, 27},
    {"STHeiti-Medium", "Heiti TC", "Medium", 2, 25},
    {"SinhalaSangamMN", "Sinhala Sangam MN", "Regular", 0, 89},
    {"TamilSangamMN", "Tamil Sangam MN", "Regular", 0, 25},
    {"TeluguSangamMN", "Telugu Sangam MN", "Regular", 0, 25},
    {"Thonburi", "Thonburi", "Regular", 0, 25},
    {"ThonburiBold", "Thonburi", "Bold", 2, 25},
    {"TimesNewRoman", "Times New Roman", "Regular", 0, 89},
    {"TimesNewRomanBold", "Times New Roman", "Bold", 2, 89},
    {"TimesNewRomanBoldItalic", "Times New Roman", "Bold Italic", 3, 89},
    {"TimesNewRomanItalic", "Times New Roman", "Italic", 1, 89},
    {"TrebuchetMS", "Trebuchet MS", "Regular", 0, 89},
    {"TrebuchetMSBold", "Trebuchet MS", "Bold", 2, 89},
    {"TrebuchetMSBoldItalic", "Trebuchet MS", "Bold Italic", 3, 89},
    {"TrebuchetMSItalic", "Trebuchet MS", "Italic", 1, 89},
    {"Verdana", "Verdana", "Regular", 0, 89},
    {"VerdanaBold", "Verdana", "Bold", 2, 25},
    {"VerdanaBoldItalic", "Verdana", "Bold Italic", 3, 25},
    {"VerdanaItalic", "Verdana", "Italic", 1, 25},
    {"Zapfino", "Zapfino", "Regular", 1, 25},
    {"_H_AmericanTypewriter", "American Typewriter", "Regular", 0, 25},
    {"_H_Baskerville", "Baskerville", "Regular", 0, 25},
    {"_H_ChalkboardSE", "Chalkboard SE", "Light", 0, 89},
    {"_H_Cochin", "Cochin", "Regular", 0, 91},
    {"_H_Courier", "Courier", "Regular", 0, 25},
    {"_H_Futura", "Futura", "Medium", 0, 25},
    {"_H_Helvetica", "Helvetica", "Regular", 0, 25},
    {"_H_HelveticaNeue", "Helvetica Neue", "Regular", 0, 25},
    {"_H_HelveticaNeueExtras", "Helvetica Neue", "Light", 0, 25},
    {"_H_MarkerFeltThin", "Marker Felt", "Thin", 0, 89},
    {"_H_MarkerFeltWide", "Marker Felt", "Wide", 2, 89},
    {"_H_Noteworthy", "Noteworthy", "Light", 0, 89},
    {"_H_Palatino", "Palatino", "Regular", 0, 89},
    {"_H_SnellRoundhand", "Snell Roundhand", "Regular", 0, 89},
    {"_H__PO_Bodoni-Ornaments", "Bodoni Ornaments", "Regular", 0, 25},
    {"_H__PO_Bodoni72-Book-SmallCaps", "Bodoni 72 Smallcaps", "Book", 0, 25},
    {"_H__PO_Bodoni72-OldStyle", "Bodoni 72 Oldstyle", "Book", 0, 25},
    {"_H__PO_Bodoni72", "Bodoni 72", "Book", 0, 25},
    {"_H__PO_BradleyHand-Bold", "Bradley Hand", "Bold", 0, 25},
    {"_H__PO_Didot", "Didot", "Regular", 0, 25},
    {"_H__PO_GillSans", "Gill Sans", "Regular", 0, 25},
    {"_H__PO_HoeflerText", "Hoefler Text", "Regular", 0, 25},
    {"_H__PO_Optima", "Optima", "Regular", 0, 25},
    {"_H__PO_PartyLET", "Party LET", "Plain", 0, 25},
    {"_H__PO_ZapfDingbats", "Zapf Dingbats", "Regular", 0, 25},
    {"_PO_AcademyEngraved", "Academy Engraved LET", "Plain", 0, 25},
    {"_PO_Chalkduster", "Chalkduster", "Regular", 0, 89},
    {"_PO_Copperplate", "Copperplate", "Regular", 0, 25},
    {"_PO_HiraginoMinchoProNW3", "Hiragino Mincho ProN", "W3", 0, 57},
    {"_PO_HiraginoMinchoProNW6", "Hiragino Mincho ProN", "W6", 2, 57},
    {"_PO_Papyrus", "Papyrus", "Regular", 0, 25},
    {"AcademyEngraved", "Academy Engraved LET", "Plain", 0, 25},
    {"Chalkduster", "Chalkduster", "Regular", 0, 89},
    {"Copperplate", "Copperplate", "Regular", 0, 25},
    {"EuphemiaCAS", "Euphemia UCAS", "Regular", 0, 25},
    {"HiraginoMinchoProNW3", "Hiragino Mincho ProN", "W3", 0, 57},
    {"HiraginoMinchoProNW6", "Hiragino Mincho ProN", "W6", 2, 57},
    {"Papyrus", "Papyrus", "Regular", 0, 25},
    {"STFangsongCore", ".STFangsongCore", "Regular", 0, 57},
    {"STKaitiCore", ".STKaitiCore", "Regular", 0, 57},
    {"STSongCore", ".STSongCore", "Regular", 0, 57},
    {"_H_Bodoni-Ornaments", "Bodoni Ornaments", "Regular", 0, 25},
    {"_H_Bodoni72-Book-SmallCaps", "Bodoni 72 Smallcaps", "Book", 0, 25},
    {"_H_Bodoni72-OldStyle", "Bodoni 72 Oldstyle", "Book", 0, 25},
    {"_H_Bodoni72", "Bodoni 72", "Book", 0, 25},
    {"_H_BradleyHand-Bold", "Bradley Hand", "Bold", 0, 25},
    {"_H_Didot", "Didot", "Regular", 0, 25},
    {"_H_GillSans", "Gill Sans", "Regular", 0, 25},
    {"_H_HoeflerText", "Hoefler Text", "Regular", 0, 25},
    {"_H_Marion", "Marion", "Regular", 0, 89},
    {"_H_Optima", "Optima", "Regular", 0, 25},
    {"_H_PartyLET", "Party LET", "Plain", 0, 25},
    {"_H_ZapfDingbats", "Zapf Dingbats", "Regular", 0, 25},
    {"AppleColorEmoji@2x", "Apple Color Emoji", "Regular", 0, 57},
    {"AppleSDGothicNeoBold", "Apple SD Gothic Neo", "Bold", 0, 57},
    {"AppleSDGothicNeoMedium", "Apple SD Gothic Neo", "Medium", 0, 57},
    {"Symbol", "Symbol", "Regular", 0, 27},
    {"_H_Avenir", "Avenir", "Book", 0, 89},
    {"_H_AvenirNext", "Avenir Next", "Bold", 2, 89},
    {"_H_AvenirNextCondensed", "Avenir Next Condensed", "Bold", 2, 89},
};

// The map is a local static, made on the first call, so it exists even when another static object
// asks for it during start-up. The functions below share this one map through the reference.
std::map<std::string, FontFileInfo>& Table()
{
    static std::map<std::string, FontFileInfo> table;
    return table;
}
} // namespace

void BuildFontFileTable()
{
    std::map<std::string, FontFileInfo>& table = Table();
    // Emptied first, so that a refill holds exactly the built-in rows.
    table.clear();
    // The braces fill FontFileInfo in member order. The two flags have the same type, so swapping
    // them here or in the struct would compile and mix up style and face flags.
    for (const FontFileRow& row : kFontFileRows)
        table[row.baseName] = FontFileInfo{row.family, row.styleName, row.styleFlags, row.faceFlags};
}

// Counts the rows of the array and not the map entries, so it is right before the table is built.
// The two numbers agree as long as no base name is repeated.
size_t GetFontFileTableRowCount()
{
    return sizeof(kFontFileRows) / sizeof(kFontFileRows[0]);
}

bool LookUpFontFileTable(const std::string& baseName, std::string& family, std::string& styleName, long& styleFlags,
                         long& faceFlags)
{
    // Empty means not built yet. That works because the array has rows, so a built map is not
    // empty and later lookups do not fill it again.
    if (Table().empty())
        BuildFontFileTable();
    // operator[] would insert an empty entry for an unknown name, and the next lookup would take
    // that for a known file.
    std::map<std::string, FontFileInfo>::const_iterator found = Table().find(baseName);
    if (found == Table().end())
        return false;
    family = found->second.family;
    styleName = found->second.styleName;
    styleFlags = found->second.styleFlags;
    faceFlags = found->second.faceFlags;
    return true;
}
