// The grammar of shader description text, written as a recursive descent over the lexer's tokens with
// one token of lookahead, read only when a decision needs it (so messages carry the line a generated
// parser would report). There is no error recovery: the first token that fits nowhere ends the parse
// with "syntax error". Category blocks, the only construct that nests without bound, are read by a loop
// that counts parser-stack entries, so deep nesting ends in "memory exhausted" instead of using up the
// machine stack.

#include <cmath>
#include <cstring>
#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/TagRegistry.h"
#include "External/glazework/Parser/ParserShader.h"
#include "External/glazework/Parser/ShaderLexer.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Utilities/Word.h"

using namespace Glazework;

namespace
{
// A generated parser's stacks stop at this many entries.
const int kMaxStackEntries = 10000;
// Entries one Category level keeps on the stack while its body is read: the outer body so far, the
// keyword, its brace and its state list.
const int kCategoryStackEntries = 4;
// Entries below the first Category: the shader keyword, its name, the brace and the properties.
const int kShaderStackEntries = 5;

// Set as soon as the shader's name has been read, so it is available while the body is parsed and
// stays set after a failed parse. The next ParseShaderText clears it.
std::string s_ShaderName;
// Turns a keyword's text into its bit index for keywordMask. While it is null, keywords are read
// but set no bit.
ParserKeywordIndexFunc s_KeywordIndexFunc = nullptr;

// Pass and grab pass names go through this before they are stored, so their spelling no longer
// depends on the case used in the text.
std::string ToUpperASCII(const char* text)
{
    std::string result(text);
    for (char& c : result)
        c = ToUpperChar(c);
    return result;
}

// The number as a 32-bit integer (truncated toward zero) when it is finite and its integer part lies in
// [minimum, maximum]; numbers outside would be undefined conversions or index past fixed arrays.
bool NumberToInt(float number, int minimum, int maximum, int& out)
{
    // NaN compares false with both bounds, so the range test below would let it through to the
    // cast.
    if (!std::isfinite(number))
        return false;
    // The comparison is done in double because a float cannot hold 0x7fffffff: it would round to
    // 2147483648 and let that value pass. Truncating first means 3.9 gives 3, and -0.5 still
    // passes a minimum of 0 and gives 0.
    const double truncated = std::trunc(static_cast<double>(number));
    if (truncated < minimum || truncated > maximum)
        return false;
    out = static_cast<int>(truncated);
    return true;
}

const int kIntMax = 0x7fffffff;
// Written as a subtraction because 2147483648 does not fit an int, so its negation cannot be
// written as an int literal.
const int kIntMin = -kIntMax - 1;

// The program type of a "Program" block's type text: "vp" 1 ... "dp" 5, 0 for any other text.
int ProgramTypeSlot(const char* type)
{
    // The position in this table plus one is the slot in m_PendingPrograms and
    // ParserPass::programs, so the order must stay: "gp" at position 2 gives slot 3. Zero stays
    // free to mean an unknown type.
    static const char* const kTypes[] = {"vp", "fp", "gp", "hp", "dp"};
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(type, kTypes[i]) == 0)
            return i + 1;
    return 0;
}

// Whether a renderer keeps a sub-program of the given API string.
bool IsSubProgramRetained(int rendererType, const char* api)
{
    // The wanted word may stand anywhere in the API string. The space that ends "gles " matters:
    // without it, renderer 8 would also keep sub-programs marked "glesdesktop ". Renderer 5 keeps
    // no sub-program that names an API, and renderers not listed keep them all.
    const char* wanted = nullptr;
    switch (rendererType)
    {
    case 0: wanted = "opengl"; break;
    case 1: wanted = "d3d9"; break;
    case 2: wanted = "d3d11"; break;
    case 3: wanted = "ps3"; break;
    case 5: return false;
    case 6: wanted = "xbox360"; break;
    case 8: wanted = "gles "; break;
    case 9: wanted = "flash"; break;
    case 10: wanted = "glesdesktop "; break;
    default: return true;
    }
    return std::strstr(api, wanted) != nullptr;
}

// Reads one shader into m_Shader. The Parse methods answer false (or -1) after a failure and their
// callers pass that up at once, so a half-read construct is dropped with its local objects.
// Commands write to the top of m_States, a pass takes that top entry when it closes, and program
// blocks wait in m_PendingPrograms until the pass collects them. An instance serves one Run, since
// neither the stack nor m_Failed is reset.
class ShaderGrammar
{
public:
    ShaderGrammar(int rendererType, ShaderErrors& errors, ParserShader& shader)
        : m_RendererType(rendererType), m_Errors(errors), m_Shader(shader), m_Token(0), m_Value(), m_HaveToken(false),
          m_Failed(false), m_StackEntries(0)
    {
        // Shader, category, subshader, pass and material levels fit without regrowing the stack.
        m_States.reserve(8);
        // The bottom entry holds the defaults. PopState leaves it in place, so Top() has an entry
        // to return at any time.
        m_States.emplace_back();
    }

    // True when the whole text is one shader followed by the end of the input.
    bool Run() { return ParseShaderFile() && !m_Failed; }

private:
    // Tokens ------------------------------------------------------------------------------------------

    int Peek()
    {
        // Calling Peek again without a Consume answers the same token, so a decision can test it
        // several times without moving the scanner.
        if (!m_HaveToken)
        {
            m_Token = NextToken();
            // The value belongs to the token just scanned, so both are taken together.
            m_Value = GetTokenValue();
            m_HaveToken = true;
        }
        return m_Token;
    }
    // Scans nothing: m_Token and m_Value keep the used token until the next Peek.
    // ParseSubProgramItem relies on this when it reads a string's text after consuming it.
    void Consume() { m_HaveToken = false; }

    bool Fail(const char* message)
    {
        // Callers unwind through several levels after a failure; the flag keeps the first message
        // as the one reported.
        if (!m_Failed)
            ReportParseError(message);
        m_Failed = true;
        // The constant answer lets a caller fail and leave in one statement.
        return false;
    }
    bool SyntaxError() { return Fail("syntax error"); }

    bool Expect(int token)
    {
        // A token that does not match is left unread.
        if (Peek() != token)
            return SyntaxError();
        Consume();
        return true;
    }
    bool ExpectText(int token, std::string& out)
    {
        if (Peek() != token)
            return SyntaxError();
        // The text is copied before the token is given up, because the next Peek replaces m_Value.
        // A token without text gives an empty string.
        out.assign(m_Value.text ? m_Value.text : "");
        Consume();
        return true;
    }
    // A skipped sub-program reads its texts without keeping them.
    bool ExpectItemText(int token, std::string& out, bool skip) { return skip ? Expect(token) : ExpectText(token, out); }
    bool ExpectNumber(float& out)
    {
        if (Peek() != TokNumber)
            return SyntaxError();
        out = m_Value.number;
        Consume();
        return true;
    }
    bool ExpectInteger(int token, int& out)
    {
        if (Peek() != token)
            return SyntaxError();
        // out is written after the token has matched, so callers can pass a field of the top state
        // directly and a mismatch leaves it unchanged.
        out = m_Value.integer;
        Consume();
        return true;
    }

    // A semantic error: recorded at the current line, the parse goes on.
    void RecordError(const char* message) { m_Errors.Add(message, CurrentLine(), false); }

    // The state stack -----------------------------------------------------------------------------------

    ParserShaderState& Top() { return m_States.back(); }
    // Needs at least two entries, so it may be called only between a PushState and its PopState.
    ParserShaderState& BelowTop() { return m_States[m_States.size() - 2]; }
    // The new entry starts as a copy, which is how inner blocks inherit settings and why their
    // changes vanish on PopState. The push may regrow the vector, so a reference from Top() must
    // not be held across it.
    void PushState() { m_States.push_back(ParserShaderState(m_States.back())); }
    void PopState()
    {
        if (m_States.size() > 1)
            m_States.pop_back();
    }

    // Pending program slots of the pass being read. A Program block outside a pass fills them too; the
    // next pass clears them.
    void ClearPendingPrograms()
    {
        for (std::unique_ptr<ParserProgram>& slot : m_PendingPrograms)
            slot.reset();
    }

    // Shader file and body ------------------------------------------------------------------------------

    bool ParseShaderFile()
    {
        // The count starts with what the shader itself occupies; ParseBody adds 4 for a Category
        // it enters and takes 4 off when it leaves.
        m_StackEntries = kShaderStackEntries;
        std::string name;
        if (!Expect(TokShader) || !ExpectText(TokString, name))
            return false;
        // Stored before the body is read, so a parse that fails later still leaves the name for
        // GetParserShaderName.
        s_ShaderName = name;
        m_Shader.name = name;
        if (!Expect('{'))
            return false;
        // The Properties block is optional but must come first: ParseBody does not know the token,
        // so a later one is a syntax error.
        if (Peek() == TokProperties && !ParseProperties())
            return false;
        if (!ParseBody())
            return false;
        // The end of the input is required too, so text after the closing brace, such as a second
        // shader, fails the parse.
        return Expect('}') && Expect(TokEndOfInput);
    }

    bool ParseBody()
    {
        // Counts the open Category blocks. It tells a brace that closes a Category from the one
        // that closes the shader, and matches the number of states pushed here.
        int categoryDepth = 0;
        for (;;)
        {
            switch (Peek())
            {
            case TokCategory:
                Consume();
                if (!Expect('{'))
                    return false;
                m_StackEntries += kCategoryStackEntries;
                // From 5 entries, 2498 nested categories reach 5 + 4 * 2498 = 9997 and are
                // accepted; one more would make 10001 and fails. Sibling categories do not add up,
                // since closing one gives its entries back.
                if (m_StackEntries > kMaxStackEntries)
                    return Fail("memory exhausted");
                PushState();
                ++categoryDepth;
                // State commands are read here, right after the opening brace. The loop's switch
                // has no case for them, so a command that follows a SubShader inside the Category
                // is a syntax error. An empty list answers 0 and is fine.
                if (ParseStateList() < 0)
                    return false;
                break;
            case TokSubShader:
                if (!ParseSubShader())
                    return false;
                break;
            case TokFallback:
                if (!ParseFallback())
                    return false;
                break;
            case TokDependency:
            {
                // Pairs are appended in text order, and a repeated name is kept as a further
                // entry.
                Consume();
                std::string name, shaderName;
                if (!ExpectText(TokString, name) || !Expect('=') || !ExpectText(TokString, shaderName))
                    return false;
                m_Shader.dependencies.push_back(std::make_pair(name, shaderName));
                break;
            }
            case '}':
                // This brace closes the shader, so it is left unread for ParseShaderFile, which
                // expects it.
                if (categoryDepth == 0)
                    return true;
                Consume();
                // Restores the state from before the Category, so its commands do not reach what
                // follows it.
                PopState();
                m_StackEntries -= kCategoryStackEntries;
                --categoryDepth;
                break;
            default:
                // At depth 0 the unknown token is left to ParseShaderFile, whose Expect('}')
                // reports it. Inside a Category nobody else would, so the error is raised here.
                return categoryDepth == 0 ? true : SyntaxError();
            }
        }
    }

    bool ParseFallback()
    {
        // The caller has only peeked at the keyword, so it is consumed here. The block methods
        // that begin with a Consume all follow this pattern.
        Consume();
        if (Peek() == TokOff)
        {
            Consume();
            m_Shader.fallbackOff = true;
            return true;
        }
        std::string name;
        if (!ExpectText(TokString, name))
            return false;
        m_Shader.fallbackName = name;
        if (Peek() == ',')
        {
            // The number after the comma is required once the comma is there, but its value is
            // dropped.
            Consume();
            float ignored;
            return ExpectNumber(ignored);
        }
        return true;
    }

    // Subshaders and passes -----------------------------------------------------------------------------

    bool ParseSubShader()
    {
        Consume();
        if (!Expect('{'))
            return false;
        // Commands of the subshader change this copy, which passes copy in turn. A command placed
        // between two passes therefore affects the later one and not the one already stored.
        PushState();
        std::unique_ptr<ParserSubShader> subShader(new ParserSubShader());
        for (;;)
        {
            // The count covers the commands since the opening brace or the last pass, and the test
            // for the closing brace below needs it.
            const int commands = ParseStateList();
            if (commands < 0)
                return false;
            // The closing brace is accepted when at least one pass exists and no command came
            // after the last one. "Pass { } Cull Off }" has a count of 1 at the brace and ends in
            // a syntax error, as does a subshader without passes.
            const int token = Peek();
            if (token == TokPass || token == TokUsePass || token == TokGrabPass)
            {
                if (!ParsePassEntry(*subShader))
                    return false;
            }
            else if (token == '}' && commands == 0 && !subShader->passes.empty())
                break;
            else
                return SyntaxError();
        }
        Consume();
        // Taken at the end, so tags and LOD from all the lists between the passes are included.
        // They must be copied before PopState drops the entry.
        subShader->tags = Top().tags;
        subShader->lod = Top().lod;
        PopState();
        m_Shader.subShaders.push_back(std::move(subShader));
        return true;
    }

    bool ParsePassEntry(ParserSubShader& subShader)
    {
        // The token is kept in a local because the lookahead moves on while the entry is read.
        const int token = Peek();
        Consume();
        if (token == TokUsePass)
        {
            // A used pass stores the name alone: it pushes no state and leaves the pending
            // programs untouched.
            std::unique_ptr<ParserUsePass> usePass(new ParserUsePass());
            if (!ExpectText(TokString, usePass->name))
                return false;
            subShader.passes.push_back(std::move(usePass));
            return true;
        }
        if (token == TokGrabPass)
            return ParseGrabPass(subShader);

        if (!Expect('{'))
            return false;
        // The pass starts from the subshader's state as it stands at this point, including its
        // name, tags and bindings.
        PushState();
        ClearPendingPrograms();
        std::unique_ptr<ParserPass> pass(new ParserPass());
        if (ParseStateList() < 0)
            return false;
        // Texture stages come after all state commands. A command that follows a SetTexture is not
        // read by this loop and fails at the brace below.
        while (Peek() == TokSetTexture)
            if (!ParseTextureStage(pass->stages))
                return false;
        if (!Expect('}'))
            return false;
        // The pass's state is dropped from the stack right after: moved, not copied.
        pass->state = std::move(Top());
        // Slots without a Program block stay null. Slot 0 is among those, as ProgramTypeSlot
        // answers 0 just for unknown types and ParseProgram does not store them.
        for (int slot = 0; slot < ParserPass::kProgramSlotCount; ++slot)
            pass->programs[slot] = std::move(m_PendingPrograms[slot]);
        ClearPendingPrograms();
        // The top entry has been moved from and must not be read again; popping it brings the
        // subshader's state back.
        PopState();
        subShader.passes.push_back(std::move(pass));
        return true;
    }

    bool ParseGrabPass(ParserSubShader& subShader)
    {
        if (!Expect('{'))
            return false;
        std::unique_ptr<ParserGrabPass> grab(new ParserGrabPass());
        // Items may come in any order and be repeated. A later name or texture name replaces the
        // earlier one, while tags are merged.
        for (;;)
        {
            const int token = Peek();
            if (token == '}')
                break;
            if (token == TokTags)
            {
                Consume();
                if (!ParseTagBlock(grab->tags))
                    return false;
            }
            else if (token == TokName)
            {
                Consume();
                std::string name;
                if (!ExpectText(TokString, name))
                    return false;
                grab->name = ToUpperASCII(name.c_str());
            }
            else if (token == TokString)
            {
                grab->textureName = m_Value.text ? m_Value.text : "";
                Consume();
            }
            else
                return SyntaxError();
        }
        Consume();
        subShader.passes.push_back(std::move(grab));
        return true;
    }

    // "{" TagList "}": the list's pairs (a repeated key takes its last value) are merged into tags,
    // where keys already present keep their values.
    bool ParseTagBlock(ParserTagMap& tags)
    {
        if (!Expect('{'))
            return false;
        // Collected apart from tags because the two follow opposite rules: operator[] lets the
        // last value of a repeated key win within the list, while insert below leaves keys that
        // already exist alone.
        ParserTagMap list;
        for (;;)
        {
            const int token = Peek();
            if (token != TokIdentifier && token != TokString)
                break;
            std::string key, value;
            // The value must be the same kind of token as its key: two identifiers or two strings.
            // A mix of both is a syntax error.
            if (!ExpectText(token, key) || !Expect('=') || !ExpectText(token, value))
                return false;
            const int keyID = GetTagID(key);
            list[keyID] = GetTagID(value);
        }
        if (!Expect('}'))
            return false;
        // As PushState copies the tags, a key set in a subshader counts as present when a pass
        // inside names it again, and the subshader's value stays. The pass adds only keys that are
        // new.
        tags.insert(list.begin(), list.end());
        return true;
    }

    // Properties ----------------------------------------------------------------------------------------

    bool ParseProperties()
    {
        Consume();
        if (!Expect('{'))
            return false;
        // An entry begins with an attribute in brackets or with its name; any other token has to
        // be the closing brace.
        while (Peek() == TokBracketName || Peek() == TokIdentifier)
            if (!ParsePropertyEntry())
                return false;
        return Expect('}');
    }

    bool ParseNumberVector(float value[4])
    {
        if (!Expect('(') || !ExpectNumber(value[0]) || !Expect(',') || !ExpectNumber(value[1]) || !Expect(',') ||
            !ExpectNumber(value[2]))
            return false;
        // The fourth number is optional: (1, 0, 0) gives 1, 0, 0, 1.
        value[3] = 1.0f;
        if (Peek() == ',')
        {
            Consume();
            if (!ExpectNumber(value[3]))
                return false;
        }
        return Expect(')');
    }

    bool ParsePropertyEntry()
    {
        // Built in a local and added to the shader after the whole entry has been read. The form
        // is: attributes, name, then description and kind in parentheses, an equals sign and the
        // default value.
        ParserProperty property;
        while (Peek() == TokBracketName)
        {
            // This is the one attribute with an effect; others are read and dropped.
            if (StrICmp(m_Value.text ? m_Value.text : "", "HideInInspector") == 0)
                property.flags |= ParserProperty::kHideInInspector;
            Consume();
        }
        if (!ExpectText(TokIdentifier, property.name) || !Expect('(') ||
            !ExpectText(TokString, property.description) || !Expect(','))
            return false;

        // The kind decides how the default is read, but that comes several tokens later, so it is
        // saved here.
        const int kind = Peek();
        int dimension = 5;
        float range[2] = {0.0f, 0.0f};
        // The dimension sits in the token's value, which the next Expect overwrites, so it is
        // taken before moving on.
        if (kind == TokTextureDimension)
            dimension = m_Value.integer;
        else if (kind != TokColor && kind != TokVector && kind != TokFloat && kind != TokRange)
            return SyntaxError();
        Consume();
        // The limits stand inside the type's parentheses, before the default value, so they wait
        // in range until the type switch stores them.
        if (kind == TokRange &&
            (!Expect('(') || !ExpectNumber(range[0]) || !Expect(',') || !ExpectNumber(range[1]) || !Expect(')')))
            return false;
        if (!Expect(')') || !Expect('='))
            return false;

        switch (kind)
        {
        case TokColor:
            property.type = ParserProperty::kColor;
            if (!ParseNumberVector(property.value))
                return false;
            break;
        case TokVector:
            property.type = ParserProperty::kVector;
            if (!ParseNumberVector(property.value))
                return false;
            break;
        case TokFloat:
            if (Peek() == '(')
            {
                // A float declared with a vector default is a vector.
                property.type = ParserProperty::kVector;
                if (!ParseNumberVector(property.value))
                    return false;
            }
            else
            {
                property.type = ParserProperty::kFloat;
                if (!ExpectNumber(property.value[0]))
                    return false;
            }
            break;
        case TokRange:
            property.type = ParserProperty::kRange;
            if (!ExpectNumber(property.value[0]))
                return false;
            // value holds default, minimum and maximum in this order: Range(0, 10) with default 2
            // is stored as 2, 0, 10.
            property.value[1] = range[0];
            property.value[2] = range[1];
            break;
        // Other kinds were refused above, so only a texture dimension gets here.
        default:
            property.type = ParserProperty::kTexture;
            property.textureDimension = dimension;
            if (!ExpectText(TokString, property.textureDefaultName))
                return false;
            // The options block may be left out. The brace cannot belong to anything else, because
            // a following property starts with a bracket name or an identifier.
            if (Peek() == '{' && !ParseTextureOptions(property))
                return false;
            break;
        }
        // Properties keep their text order, and names are not compared with earlier ones.
        m_Shader.properties.push_back(property);
        return true;
    }

    bool ParseTextureOptions(ParserProperty& property)
    {
        Consume();
        // Options come in any order, and the empty block is accepted. A repeated TexGen or Matrix
        // overwrites the earlier one.
        for (;;)
        {
            switch (Peek())
            {
            case '}':
                Consume();
                return true;
            case TokTextureDimension:
            case TokLightmapMode:
                // Accepted; the declared dimension stands.
                Consume();
                break;
            case TokTexGen:
                Consume();
                if (!ExpectInteger(TokTexGenMode, property.textureTexGen))
                    return false;
                break;
            case TokMatrix:
                Consume();
                if (!ExpectText(TokBracketName, property.textureMatrixName))
                    return false;
                break;
            default:
                return SyntaxError();
            }
        }
    }

    // Value forms ---------------------------------------------------------------------------------------

    bool ParseOnOff(bool& out)
    {
        const int token = Peek();
        if (token != TokOn && token != TokOff)
            return SyntaxError();
        out = token == TokOn;
        Consume();
        return true;
    }

    // Reads a number or a property in brackets. 0.5 becomes value 0.5 with id -1; a bracket name
    // becomes value 0 with the property's id. The id tells the two forms apart, so a literal must
    // carry -1.
    bool ParseFloatOrProperty(FloatVal& out)
    {
        const int token = Peek();
        if (token == TokNumber)
            out = FloatVal(m_Value.number, -1);
        else if (token == TokBracketName)
            out = FloatVal(0.0f, PropertyNameToID(m_Value.text ? m_Value.text : ""));
        else
            return SyntaxError();
        Consume();
        return true;
    }

    bool ParseColorValue(VectorVal& out)
    {
        // A bracket name alone refers to a whole vector property. In the form with parentheses,
        // each component can be a number or a property of its own.
        if (Peek() == TokBracketName)
        {
            out = VectorVal(0.0f, 0.0f, 0.0f, 0.0f);
            out.propertyID = PropertyNameToID(m_Value.text ? m_Value.text : "");
            Consume();
            return true;
        }
        // Filled in a local, so out keeps its old value if a component fails to parse.
        VectorVal value;
        if (!Expect('(') || !ParseFloatOrProperty(value.x) || !Expect(',') || !ParseFloatOrProperty(value.y) ||
            !Expect(',') || !ParseFloatOrProperty(value.z))
            return false;
        // Alpha is 1 when the fourth component is left out, as in ParseNumberVector.
        value.w = FloatVal(1.0f, -1);
        if (Peek() == ',')
        {
            Consume();
            if (!ParseFloatOrProperty(value.w))
                return false;
        }
        if (!Expect(')'))
            return false;
        // No property stands for the vector as a whole, so its components count.
        value.propertyID = -1;
        out = value;
        return true;
    }

    // State commands ------------------------------------------------------------------------------------

    // Reads commands while the next token begins one. Answers the number read, or -1 on failure.
    int ParseStateList()
    {
        // The number matters to ParseSubShader, which must know whether commands stand before its
        // closing brace. The other callers just test for a negative answer.
        int count = 0;
        for (;;)
        {
            const int result = ParseStateCommand();
            if (result < 0)
                return -1;
            if (result == 0)
                return count;
            ++count;
        }
    }

    // 1 when a command was read, 0 when the next token begins none, -1 on failure.
    int ParseStateCommand()
    {
        const int token = Peek();
        // This list has to agree with the cases of ParseCommandBody. A token missing here ends the
        // state list before its case is reached, and one listed here without a case there ends in
        // a syntax error.
        switch (token)
        {
        case TokLOD:
        case TokName:
        case TokTags:
        case TokBindChannels:
        case TokMaterial:
        case TokFog:
        case TokColor:
        case TokLighting:
        case TokAlphaToMask:
        case TokZWrite:
        case TokSeparateSpecular:
        case TokZTest:
        case TokColorMaterial:
        case TokColorMaskCommand:
        case TokAlphaTest:
        case TokCull:
        case TokBlend:
        case TokBlendOpCommand:
        case TokOffset:
        case TokProgram:
            break;
        default:
            // The token stays unread, so the caller can decide whether it fits.
            return 0;
        }
        Consume();
        return ParseCommandBody(token) ? 1 : -1;
    }

    bool ParseCommandBody(int command)
    {
        switch (command)
        {
        case TokLOD:
        {
            float number;
            if (!ExpectNumber(number))
                return false;
            int lod;
            // A number that does not fit an int, such as 1e10, is recorded as an error and the
            // inherited LOD stays. Since the text itself was well formed, the parse goes on.
            if (NumberToInt(number, kIntMin, kIntMax, lod))
                Top().lod = lod;
            else
                RecordError("Invalid LOD value");
            return true;
        }
        case TokName:
        {
            std::string name;
            if (!ExpectText(TokString, name))
                return false;
            Top().name = ToUpperASCII(name.c_str());
            return true;
        }
        case TokTags:
            // Merges into the copy that this block inherited, so the enclosing block's own tags
            // are unchanged.
            return ParseTagBlock(Top().tags);
        case TokBindChannels:
            return ParseBindChannels();
        case TokMaterial:
            return ParseMaterialBlock();
        case TokFog:
            return ParseFogBlock();
        case TokColor:
            return ParseColorValue(Top().color);
        case TokLighting:
            return ParseOnOff(Top().lighting);
        case TokAlphaToMask:
            return ParseOnOff(Top().alphaToMask);
        case TokZWrite:
            return ParseOnOff(Top().depthWrite);
        case TokSeparateSpecular:
            return ParseOnOff(Top().separateSpecular);
        case TokZTest:
            // Off is tested by itself because it is a token of its own and not a comparison.
            // AlphaTest and Cull below do the same.
            if (Peek() == TokOff)
            {
                Consume();
                Top().depthTest = 0;
                return true;
            }
            return ExpectInteger(TokComparison, Top().depthTest);
        case TokColorMaterial:
            return ExpectInteger(TokColorMaterialMode, Top().colorMaterial);
        case TokColorMaskCommand:
            return ExpectInteger(TokColorMask, Top().colorMask);
        case TokAlphaTest:
            if (Peek() == TokOff)
            {
                Consume();
                Top().alphaTest = 0;
                return true;
            }
            // The comparison comes first, then the reference value, which must follow it.
            // "AlphaTest Off" leaves the inherited reference value in place.
            return ExpectInteger(TokComparison, Top().alphaTest) && ParseFloatOrProperty(Top().alphaTestRef);
        case TokCull:
            if (Peek() == TokOff)
            {
                Consume();
                Top().cullMode = 0;
                return true;
            }
            return ExpectInteger(TokCullMode, Top().cullMode);
        case TokBlend:
            return ParseBlend();
        case TokBlendOpCommand:
        {
            int op, opAlpha;
            if (!ExpectInteger(TokBlendOp, op))
                return false;
            // Without a second operation, alpha uses the color operation. Both are read before the
            // state is changed.
            opAlpha = op;
            if (Peek() == ',')
            {
                Consume();
                if (!ExpectInteger(TokBlendOp, opAlpha))
                    return false;
            }
            Top().blendOp = op;
            Top().blendOpAlpha = opAlpha;
            return true;
        }
        case TokOffset:
        {
            float factor, units;
            if (!ExpectNumber(factor) || !Expect(',') || !ExpectNumber(units))
                return false;
            // The units become an integer depth bias when the pass is built.
            int unitsInt;
            // The factor stays a float and need only be finite, while the units must fit an int as
            // well. The converted integer serves as a test; the state keeps the units as written.
            // If either number is refused, both old values stay.
            if (!std::isfinite(factor) || !NumberToInt(units, kIntMin, kIntMax, unitsInt))
            {
                RecordError("Invalid Offset value");
                return true;
            }
            Top().offsetFactor = factor;
            Top().offsetUnits = units;
            return true;
        }
        case TokProgram:
            return ParseProgram();
        default:
            return SyntaxError();
        }
    }

    bool ParseBlend()
    {
        if (Peek() == TokOff)
        {
            Consume();
            // Source times one plus destination times zero leaves the source as it is, which
            // amounts to no blending.
            Top().blendSrc = Top().blendSrcAlpha = 1;
            Top().blendDst = Top().blendDstAlpha = 0;
            return true;
        }
        int src, dst;
        if (!ExpectInteger(TokBlendFactor, src) || !ExpectInteger(TokBlendFactor, dst))
            return false;
        // Alpha follows color unless a second pair is given: "Blend A B" uses A and B for both,
        // "Blend A B, C D" uses C and D for alpha.
        int srcAlpha = src, dstAlpha = dst;
        if (Peek() == ',')
        {
            Consume();
            if (!ExpectInteger(TokBlendFactor, srcAlpha) || !ExpectInteger(TokBlendFactor, dstAlpha))
                return false;
        }
        ParserShaderState& state = Top();
        state.blendSrc = src;
        state.blendDst = dst;
        state.blendSrcAlpha = srcAlpha;
        state.blendDstAlpha = dstAlpha;
        return true;
    }

    bool ParseBindChannels()
    {
        if (!Expect('{'))
            return false;
        // The block is gathered in a table of its own and merged once the closing brace is read.
        // Targets the block does not bind keep the source they inherited: if target 1 was bound
        // outside and the block binds target 3, both are bound afterwards.
        ChannelBindings block;
        while (Peek() == TokBind)
        {
            Consume();
            std::string channel;
            int target;
            if (!ExpectText(TokString, channel) || !Expect(',') || !ExpectInteger(TokBindTarget, target))
                return false;
            // Validation is on here, so a refused pair goes into the error list and is left out
            // while the remaining pairs are still read. Sub-programs bind without this check.
            block.Add(ParseChannelName(channel.c_str()), target, true, &m_Errors);
        }
        if (!Expect('}'))
            return false;
        ChannelBindings::Merge(Top().bindings, block);
        return true;
    }

    bool ParseMaterialBlock()
    {
        if (!Expect('{'))
            return false;
        // The values are written to a copy and carried down at the end. The copy starts with the
        // inherited values, so a color the block does not mention comes back unchanged.
        PushState();
        for (;;)
        {
            const int token = Peek();
            if (token == '}')
                break;
            // Consumed before the switch, because the value readers called there peek at what
            // follows the keyword.
            Consume();
            bool ok;
            switch (token)
            {
            case TokAmbient: ok = ParseColorValue(Top().ambient); break;
            case TokDiffuse: ok = ParseColorValue(Top().diffuse); break;
            case TokSpecular: ok = ParseColorValue(Top().specular); break;
            case TokEmission: ok = ParseColorValue(Top().emission); break;
            case TokShininess: ok = ParseFloatOrProperty(Top().shininess); break;
            default: ok = SyntaxError(); break;
            }
            if (!ok)
                return false;
        }
        Consume();
        // Both references point into m_States. They hold because nothing is pushed while they are
        // in use.
        const ParserShaderState& block = Top();
        ParserShaderState& below = BelowTop();
        below.ambient = block.ambient;
        below.diffuse = block.diffuse;
        below.specular = block.specular;
        below.emission = block.emission;
        below.shininess = block.shininess;
        // Must come after the copies, since block refers to the entry that is destroyed here.
        PopState();
        return true;
    }

    bool ParseFogBlock()
    {
        if (!Expect('{'))
            return false;
        // Works as in ParseMaterialBlock: a copy of the state takes the values, and five fog
        // fields go back to the entry below.
        PushState();
        for (;;)
        {
            const int token = Peek();
            if (token == '}')
                break;
            Consume();
            bool ok;
            switch (token)
            {
            case TokColor: ok = ParseColorValue(Top().fogColor); break;
            case TokMode: ok = ExpectInteger(TokFogMode, Top().fogMode); break;
            case TokDensity: ok = ParseFloatOrProperty(Top().fogDensity); break;
            case TokRange:
                // The start comes before the end, and the comma between them is required.
                // Evaluation from left to right keeps the reads in text order.
                ok = ParseFloatOrProperty(Top().fogStart) && Expect(',') && ParseFloatOrProperty(Top().fogEnd);
                break;
            default: ok = SyntaxError(); break;
            }
            if (!ok)
                return false;
        }
        Consume();
        const ParserShaderState& block = Top();
        ParserShaderState& below = BelowTop();
        // A new fog command needs a line here as well, otherwise its value is lost with the popped
        // entry.
        below.fogColor = block.fogColor;
        below.fogMode = block.fogMode;
        below.fogDensity = block.fogDensity;
        below.fogStart = block.fogStart;
        below.fogEnd = block.fogEnd;
        PopState();
        return true;
    }

    // Texture stages ------------------------------------------------------------------------------------

    bool ParseTextureStage(std::vector<ParserTextureStage>& stages)
    {
        Consume();
        // The constructor's defaults are what a stage without a block keeps, so a SetTexture with
        // just a texture name is complete.
        ParserTextureStage stage;
        std::string textureName;
        if (!ExpectText(TokBracketName, textureName))
            return false;
        stage.texture = PropertyNameToID(textureName.c_str());
        if (Peek() == '{')
        {
            Consume();
            for (;;)
            {
                const int token = Peek();
                if (token == '}')
                    break;
                Consume();
                if (token == TokStageConstantColor)
                {
                    if (!ParseColorValue(stage.constantColor))
                        return false;
                    // Needed as a separate flag, because a constant color written as all zeros
                    // equals the default.
                    stage.hasConstantColor = true;
                }
                else if (token == TokCombine)
                {
                    uint32_t colorCode, alphaCode;
                    if (!ParseCombineExpr(colorCode))
                        return false;
                    // Without a second expression, alpha uses the color code unchanged.
                    alphaCode = colorCode;
                    // The second expression is packed like the first and then gets bit 2 in its
                    // first and last source bytes. For a lone source with code 1 this turns
                    // 0x01010000 into 0x01050004, which is also the default alpha combiner.
                    if (Peek() == ',')
                    {
                        Consume();
                        if (!ParseCombineExpr(alphaCode))
                            return false;
                        // The alpha combiner reads the alpha forms of its first and last sources.
                        alphaCode |= 0x00040004u;
                    }
                    // Both codes are replaced together, so the last Combine of a stage counts.
                    stage.colorCombiner = colorCode;
                    stage.alphaCombiner = alphaCode;
                }
                else if (token == TokMatrix)
                {
                    std::string matrixName;
                    if (!ExpectText(TokBracketName, matrixName))
                        return false;
                    stage.matrix = PropertyNameToID(matrixName.c_str());
                }
                else
                    return SyntaxError();
            }
            Consume();
        }
        // Stages are kept in text order. A stage that fails to parse is not added.
        stages.push_back(stage);
        return true;
    }

    // A combiner source, or "One" "-" source (one minus it: bit 3 added).
    bool ParseCombinerSource(int& out)
    {
        if (Peek() == TokStageOne)
        {
            Consume();
            if (!Expect('-') || !ExpectInteger(TokCombinerSource, out))
                return false;
            // The flag shares the byte with the source code: source 1 becomes 9. Later packing
            // carries it along unchanged.
            out |= 8;
            return true;
        }
        return ExpectInteger(TokCombinerSource, out);
    }

    // Packs one expression into 32 bits. The forms are a lone source, two sources joined by an
    // operator, and three sources with a multiply or a lerp. The format has two source bytes, so a
    // third source goes into the low bits of the operation byte, with high bits that mark the
    // kind. An optional scale word ends each form.
    bool ParseCombineExpr(uint32_t& code)
    {
        // last stays 0 for a lone source, and operation stays 0 with it.
        int first, middle, last = 0;
        uint32_t operation = 0;
        if (!ParseCombinerSource(first))
            return false;
        switch (Peek())
        {
        case '*':
            Consume();
            if (!ParseCombinerSource(middle))
                return false;
            // Whether this is a two or three source form shows only after the second source, by
            // the token that follows.
            if (Peek() == '+')
            {
                Consume();
                bool signedAdd = false;
                if (Peek() == '-')
                {
                    Consume();
                    signedAdd = true;
                }
                if (!ParseCombinerSource(last))
                    return false;
                // The middle source shares the operation byte. With first 1, middle 3 and last 2,
                // "first * middle + last" gives operation 0xa3, and 0xc3 when a minus follows the
                // plus.
                operation = (signedAdd ? 0xc0u : 0xa0u) | static_cast<uint32_t>(middle);
            }
            else if (Peek() == '-')
            {
                Consume();
                if (!ParseCombinerSource(last))
                    return false;
                // The same layout with 0xe0 for the form that subtracts: middle 3 gives 0xe3.
                operation = 0xe0u | static_cast<uint32_t>(middle);
            }
            else
            {
                // With two factors the second one moves to the last source byte, where the other
                // two-source operations keep theirs.
                operation = 1;
                last = middle;
            }
            break;
        case '+':
            Consume();
            operation = 2;
            // A minus right after the plus selects operation 3 in place of 2. It is not part of
            // the source that follows.
            if (Peek() == '-')
            {
                Consume();
                operation = 3;
            }
            if (!ParseCombinerSource(last))
                return false;
            break;
        case '-':
            Consume();
            operation = 4;
            if (!ParseCombinerSource(last))
                return false;
            break;
        case TokDot3:
        case TokDot3RGBA:
            // Must be decided before Consume: a Peek after it would scan the next token and no
            // longer see which Dot3 form was written.
            operation = Peek() == TokDot3 ? 6 : 7;
            Consume();
            if (!ParseCombinerSource(last))
                return false;
            break;
        case TokLerp:
        {
            Consume();
            int by;
            // The source in parentheses is read as a plain source, so "One -" is not allowed
            // there. It is for the sources around it.
            if (!Expect('(') || !ExpectInteger(TokCombinerSource, by) || !Expect(')') || !ParseCombinerSource(last))
                return false;
            // The lerp source shares the operation byte like the middle source of a multiply: by 3
            // gives 0x83.
            operation = 0x80u | static_cast<uint32_t>(by);
            break;
        }
        // A lone source. The token stays unread, since it may be a scale word or belong to the
        // caller.
        default:
            break;
        }
        // The factor itself is stored: 1, 2 or 4.
        uint32_t scale = 1;
        if (Peek() == TokDouble)
        {
            Consume();
            scale = 2;
        }
        else if (Peek() == TokQuad)
        {
            Consume();
            scale = 4;
        }
        // First 1, middle 3, last 2 with a plus and no scale word: 2 | 0xa3 << 8 | 1 << 16 | 1 <<
        // 24 = 0x0101a302. With Double the top byte is 2, giving 0x0201a302.
        code = static_cast<uint32_t>(last) | (operation << 8) | (static_cast<uint32_t>(first) << 16) | (scale << 24);
        return true;
    }

    // Program blocks ------------------------------------------------------------------------------------

    bool ParseProgram()
    {
        std::string type;
        if (!ExpectText(TokString, type) || !Expect('{'))
            return false;
        // Built before the type is checked, so a block of unknown type is still read to its
        // closing brace and the parse can go on behind it.
        std::unique_ptr<ParserProgram> program(new ParserProgram());
        while (Peek() == TokSubProgram)
            if (!ParseSubProgram(*program))
                return false;
        if (!Expect('}'))
            return false;
        // The type text must match exactly, case included. An unknown one is recorded as an error
        // and the program is freed on return.
        const int slot = ProgramTypeSlot(type.c_str());
        if (slot == 0)
        {
            RecordError("Shader program had errors");
            return true;
        }
        // A second program of the same type is reported, and then takes the place of the first,
        // which the assignment frees.
        if (m_PendingPrograms[slot])
            RecordError(FormatString("Shader program of type '%s' already exists", type.c_str()).c_str());
        m_PendingPrograms[slot] = std::move(program);
        return true;
    }

    // Sub-programs list a handful of parameters of each kind: one allocation instead of regrowing from 1.
    template <class T> static void ReserveFew(std::vector<T>& list)
    {
        // Acts before the first element only; after that the vector grows as usual.
        if (list.capacity() == 0)
            list.reserve(4);
    }

    // A parameter number as an integer in [minimum, maximum]; otherwise the program has errors.
    bool ProgramInteger(float number, int minimum, int maximum, int& out)
    {
        // The caller drops the parameter when this answers false, but returns true itself, so one
        // bad number does not end the parse.
        if (NumberToInt(number, minimum, maximum, out))
            return true;
        RecordError("Shader program had errors");
        return false;
    }

    bool ParseSubProgram(ParserProgram& program)
    {
        Consume();
        bool skip = false;
        // The API string is optional. A sub-program without one is kept for every renderer.
        if (Peek() == TokString)
        {
            // The text is tested before the token is consumed. A skipped body is still parsed in
            // full, so a syntax error inside it fails the shader even on a renderer that does not
            // keep it.
            skip = !IsSubProgramRetained(m_RendererType, m_Value.text ? m_Value.text : "");
            Consume();
        }
        if (!Expect('{'))
            return false;
        // A skipped sub-program records nothing, so it needs no record of its own.
        std::unique_ptr<ParserSubProgram> sub(skip ? nullptr : new ParserSubProgram());
        for (;;)
        {
            const int token = Peek();
            if (token == '}')
                break;
            // sub is null when skip is set, so it must be dereferenced in the other case alone.
            if (!ParseSubProgramItem(skip ? m_SkippedSubProgram : *sub, skip))
                return false;
        }
        Consume();
        // Skipped sub-programs leave no trace, so the program may end up with an empty list.
        if (!skip)
        {
            ReserveFew(program.subPrograms);
            program.subPrograms.push_back(std::move(sub));
        }
        return true;
    }

    // Applies one item to sub; a skipped sub-program reads its items and records nothing.
    bool ParseSubProgramItem(ParserSubProgram& sub, bool skip)
    {
        // Every item starts with its keyword or is a string. The token is saved and consumed here,
        // so the cases begin with what follows it.
        const int token = Peek();
        Consume();
        const int kMaxTextureUnits = 8;
        switch (token)
        {
        // Nothing has been peeked since the Consume, so m_Value still describes this string.
        // Copying by length keeps zero bytes inside the text. A second string replaces the first.
        case TokString:
            if (!skip)
                sub.text.assign(m_Value.text ? m_Value.text : "", m_Value.text ? m_Value.length : 0);
            return true;
        case TokBind:
        {
            std::string channel;
            int target;
            // The channel text is needed only when the binding is kept, but the tokens must match
            // either way.
            if (!ExpectItemText(TokString, channel, skip) || !ExpectInteger(TokBindTarget, target))
                return false;
            if (!skip)
                sub.bindings.Add(ParseChannelName(channel.c_str()), target, false, nullptr);
            return true;
        }
        case TokFloat:
        case TokVector:
        case TokMatrix:
        {
            // The counts used when none is written: 4 for a matrix or a vector, 1 for a float.
            float index, count = token == TokMatrix ? 4.0f : token == TokVector ? 4.0f : 1.0f;
            std::string name;
            if (!ExpectNumber(index) || !ExpectItemText(TokBracketName, name, skip))
                return false;
            // A float takes no count, so a number after its name is not read here and fails as the
            // next item.
            if (token != TokFloat && Peek() == TokNumber)
            {
                count = m_Value.number;
                Consume();
            }
            if (skip)
                return true;
            // Parameters before the first ConstBuffer belong to the sub-program itself; those
            // after it go to the buffer opened last. The order of items in the text therefore
            // decides the owner.
            std::vector<ParserSubProgram::VectorParam>& vectors =
                sub.constBuffers.empty() ? sub.vectorParams : sub.constBuffers.back().vectorParams;
            std::vector<ParserSubProgram::MatrixParam>& matrices =
                sub.constBuffers.empty() ? sub.matrixParams : sub.constBuffers.back().matrixParams;
            int indexInt, countInt;
            // Negative or oversized indices drop the parameter. The error has been recorded, hence
            // the true.
            if (!ProgramInteger(index, 0, kIntMax, indexInt))
                return true;
            if (token == TokMatrix)
            {
                // A matrix takes a count of 3 or 4, while vectors and floats allow 1 to 4.
                if (ProgramInteger(count, 3, 4, countInt))
                {
                    ReserveFew(matrices);
                    matrices.push_back(ParserSubProgram::MatrixParam{std::move(name), indexInt, countInt});
                }
            }
            else if (ProgramInteger(count, 1, 4, countInt))
            {
                ReserveFew(vectors);
                vectors.push_back(ParserSubProgram::VectorParam{std::move(name), indexInt, countInt});
            }
            return true;
        }
        case TokSetTexture:
        {
            // Floats hold the numbers until it is known which were given; the range checks happen
            // once, at the end.
            float index = 0.0f, unit = 0.0f;
            bool hasIndex = false, hasUnit = false;
            if (Peek() == TokNumber)
            {
                index = m_Value.number;
                hasIndex = true;
                Consume();
            }
            std::string name;
            int dimension;
            if (!ExpectItemText(TokBracketName, name, skip) || !ExpectInteger(TokTextureDimension, dimension))
                return false;
            // A unit is accepted only if an index was written in front of the name. Without one, a
            // number here stays unread and fails as the next item.
            if (hasIndex && Peek() == TokNumber)
            {
                unit = m_Value.number;
                hasUnit = true;
                Consume();
            }
            if (skip)
                return true;
            // An omitted index is the number of textures stored so far, so the third texture gets
            // 2.
            if (!hasIndex)
                index = static_cast<float>(sub.textureParams.size());
            // An omitted unit equals the index. "SetTexture 2" therefore uses unit 2, while index
            // 9 without a unit is refused, because units run from 0 to 7.
            if (!hasUnit)
                unit = index;
            int indexInt, unitInt;
            if (ProgramInteger(index, 0, kIntMax, indexInt) && ProgramInteger(unit, 0, kMaxTextureUnits - 1, unitInt))
            {
                ReserveFew(sub.textureParams);
                sub.textureParams.push_back(
                    ParserSubProgram::TextureParam{std::move(name), indexInt, unitInt, dimension});
            }
            return true;
        }
        case TokKeywords:
        {
            if (!Expect('{'))
                return false;
            // A Keywords item starts the mask again, so the last one in a sub-program counts and
            // an empty list gives 0.
            if (!skip)
                sub.keywordMask = 0;
            while (Peek() == TokString)
            {
                if (!skip)
                {
                    // Without a lookup function the index is 64, which the range test below
                    // rejects.
                    const int index = s_KeywordIndexFunc ? s_KeywordIndexFunc(m_Value.text ? m_Value.text : "") : 64;
                    // The one is widened to 64 bits before the shift; as an int it could not be
                    // shifted by 40, for instance.
                    if (index >= 0 && index < 64)
                        sub.keywordMask |= uint64_t(1) << index;
                }
                Consume();
            }
            return Expect('}');
        }
        case TokConstBuffer:
        case TokBindCB:
        {
            std::string name;
            float number;
            if (!ExpectItemText(TokString, name, skip) || !ExpectNumber(number))
                return false;
            int value;
            // skip is tested first, so a bad number in a skipped sub-program records no error.
            // value is set whenever the code goes past this line.
            if (skip || !ProgramInteger(number, 0, kIntMax, value))
                return true;
            if (token == TokConstBuffer)
            {
                // From here on this is the last buffer, so the float, vector and matrix items that
                // follow are stored in it.
                sub.constBuffers.push_back(ParserSubProgram::ConstBuffer());
                sub.constBuffers.back().name = std::move(name);
                sub.constBuffers.back().size = value;
            }
            else
                sub.bufferBindings.push_back(ParserSubProgram::BufferParam{std::move(name), value});
            return true;
        }
        case TokSetBuffer:
        {
            float index;
            std::string name;
            if (!ExpectNumber(index) || !ExpectItemText(TokBracketName, name, skip))
                return false;
            int indexInt;
            // Tested in this order for the same reason as above: a skipped sub-program reports no
            // range errors.
            if (!skip && ProgramInteger(index, 0, kIntMax, indexInt))
                sub.bufferParams.push_back(ParserSubProgram::BufferParam{std::move(name), indexInt});
            return true;
        }
        default:
            return SyntaxError();
        }
    }

    int m_RendererType;
    ParserSubProgram m_SkippedSubProgram; // stands in for skipped sub-programs; never written
    ShaderErrors& m_Errors;
    ParserShader& m_Shader;
    // Grows by one for an open Category, SubShader, Pass, Material or Fog block.
    std::vector<ParserShaderState> m_States;
    // Indexed by program type, 1 to 5. The slots own their programs until a pass takes them.
    std::unique_ptr<ParserProgram> m_PendingPrograms[ParserPass::kProgramSlotCount];
    // Meaningful, like m_Value, once the first token has been peeked.
    int m_Token;
    ShaderTokenValue m_Value;
    bool m_HaveToken;
    bool m_Failed;
    // An estimate kept by hand and changed for Category blocks only; the other constructs nest to
    // a fixed depth.
    int m_StackEntries;
};
} // namespace

// Returns the shader, or null when the text does not parse. Recorded semantic errors do not lead
// to null, so a caller must look at errors even when it gets a shader. The name and the keyword
// function are shared by all calls without a lock, so two parses must not run at once.
std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int rendererType, ShaderErrors& errors)
{
    if (text == nullptr)
        length = 0;
    // Cleared first, so a text that fails before its name does not leave the name of the previous
    // shader behind.
    s_ShaderName.clear();
    std::unique_ptr<ParserShader> shader(new ParserShader());
    bool parsed;
    // The list is set before the scan begins and removed after it ends, because ReportParseError
    // and the scanner are not handed one as an argument.
    SetCurrentShaderErrors(&errors);
    BeginScan(text ? text : "", length);
    {
        // The grammar owns the state stack and the pending program slots: leaving this scope frees them
        // whether the parse succeeded or not.
        ShaderGrammar grammar(rendererType, errors, *shader);
        parsed = grammar.Run();
    }
    // Runs on success and failure alike, as no return stands between BeginScan and this line.
    EndScan();
    SetCurrentShaderErrors(nullptr);
    // The partly filled shader is freed here; what remains of a failed parse is the error list and
    // the name.
    if (!parsed)
        return nullptr;
    return shader;
}

const std::string& GetParserShaderName()
{
    // A reference to the shared string, not a copy: the next parse or SetParserShaderName changes
    // what the caller sees.
    return s_ShaderName;
}

void SetParserShaderName(const std::string& name)
{
    // Holds until the next ParseShaderText, which clears it.
    s_ShaderName = name;
}

void SetParserKeywordIndexFunc(ParserKeywordIndexFunc func)
{
    // Stays in effect for all later parses. Null is allowed and turns keyword lookup off.
    s_KeywordIndexFunc = func;
}
