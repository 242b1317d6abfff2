/*
 * Turns the body lines of shader-file, macro-set, render-call-flags, shader-init and
 * render-pass-init configuration blocks into their structures, and the Configuration wrappers at
 * the end store each result under "section.name". Each parser walks its lines with
 * ConfigBlockParser::ForEachElement, whose callback returns false for an element it does not know.
 * "|"-joined flag lists go through ParseFlagList, which looks each word up in a static table with
 * FindBits. A render-pass-init line can name other stored entries; these are resolved with
 * Configuration::ResolveReference while that line is parsed and copied into the result.
 */
#include "core/RenderPassDescParser.h"

#include "core/ConfigBlockParser.h"
#include "core/Configuration.h"
#include "core/ConfigurationReader.h"
#include "core/Debug.h"

namespace
{
// Pairs one lower-case configuration word with its bits; the tables below are searched in order,
// so the first entry with a given word is the one used.
template <class Word> struct WordBits
{
    const char* word;
    Word bits;
};

// Spellings are the enum names in lower case; "noflags" maps to 0 and "nobindshader" to the
// 0x1F800 mask of all six stage bits.
const WordBits<RenderFlag> kRenderFlags[] = {
    {"noflags", RenderFlag::NoFlags},
    {"nobindrendertarget", RenderFlag::NoBindRenderTarget},
    {"nobindresources", RenderFlag::NoBindResources},
    {"nobindbuffers", RenderFlag::NoBindBuffers},
    {"nobindsampler", RenderFlag::NoBindSampler},
    {"nobindgeometry", RenderFlag::NoBindGeometry},
    {"nobindpipelinestates", RenderFlag::NoBindPipelineStates},
    {"nobindstreamout", RenderFlag::NoBindStreamOut},
    {"unbindrendertargetafter", RenderFlag::UnbindRenderTargetAfter},
    {"clearrendertarget", RenderFlag::ClearRenderTarget},
    {"noupdatecb", RenderFlag::NoUpdateCB},
    {"novisibilitycheck", RenderFlag::NoVisibilityCheck},
    {"nobindvshader", RenderFlag::NoBindVShader},
    {"nobindgshader", RenderFlag::NoBindGShader},
    {"nobindcshader", RenderFlag::NoBindCShader},
    {"nobindhshader", RenderFlag::NoBindHShader},
    {"nobindpshader", RenderFlag::NoBindPShader},
    {"nobinddshader", RenderFlag::NoBindDShader},
    {"nobindinputlayout", RenderFlag::NoBindInputLayout},
    {"rendersortedbtf", RenderFlag::RenderSortedBTF},
    {"rendersortedftb", RenderFlag::RenderSortedFTB},
    {"binddepthstencilview", RenderFlag::BindDepthStencilView},
    {"cleardepthstencil", RenderFlag::ClearDepthStencil},
    {"unbindshaderresourcesafter", RenderFlag::UnbindShaderResourcesAfter},
    {"bindcameradepthstencilview", RenderFlag::BindCameraDepthStencilView},
    {"nobindshader", RenderFlag::NoBindShader},
};

const WordBits<ShaderType> kShaderTypes[] = {
    {"vertexshader", ShaderType::VertexShader}, {"hullshader", ShaderType::HullShader},
    {"domainshader", ShaderType::DomainShader}, {"geometryshader", ShaderType::GeometryShader},
    {"pixelshader", ShaderType::PixelShader},   {"computeshader", ShaderType::ComputeShader},
};

const WordBits<RenderPassBucket> kBuckets[] = {
    {"noautorender", RenderPassBucket::NoAutoRender}, {"normalrender", RenderPassBucket::NormalRender},
    {"preculling", RenderPassBucket::PreCulling},     {"postculling", RenderPassBucket::PostCulling},
    {"prerender", RenderPassBucket::PreRender},       {"postrender", RenderPassBucket::PostRender},
    {"shadowrender", RenderPassBucket::ShadowRender}, {"transparentrender", RenderPassBucket::TransparentRender},
};

// Lower-cases the word once and compares it whole with each entry; bits is written only on a
// match, so the caller's default survives a miss. Example: "PixelShader" becomes "pixelshader" and
// yields 0x10, but FindBits itself trims nothing, so " pixelshader" matches no entry.
template <size_t N, class Word> bool FindBits(const WordBits<Word> (&table)[N], const std::string& flagWord, Word& bits)
{
    const std::string lower = ConfigBlockParser::ToLower(flagWord);
    for (const WordBits<Word>& entry : table)
    {
        if (lower == entry.word)
        {
            bits = entry.bits;
            return true;
        }
    }
    return false;
}

// Or of every "|"-joined word of value, each turned into bits by parse. An empty value logs
// the "too few flags" message and leaves word unchanged.
template <class Word, class Parse>
void ParseFlagList(const ConfigBlockParser& block, const std::string& element, const std::string& value,
                   const char* tooFewFlagsText, Parse parse, Word& word)
{
    if (value.empty())
    {
        block.LogWithKey("Could not parse Element " + element + tooFewFlagsText);
        return;
    }
    // Starts from 0 rather than from the current word, so a second line for the same element
    // replaces the first: "normalrender clearrendertarget" then "normalrender noupdatecb" leaves
    // only 0x200. A word that parse does not know still adds whatever parse returns for it.
    Word combined = Word(0);
    for (const std::string& flagWord : Configuration::SplitString(value, '|'))
        combined |= parse(flagWord);
    word = combined;
}

// The shader-stage member named by an element of a "shaderinit" block, or null.
ShaderFile* StageOf(ShaderInit& init, const std::string& element)
{
    // Returns the address of the member so the caller can overwrite that stage in place; any other
    // element gives null and the caller returns false for it.
    if (element == "vertexshader")
        return &init.VertexShader;
    if (element == "hullshader")
        return &init.HullShader;
    if (element == "domainshader")
        return &init.DomainShader;
    if (element == "geometryshader")
        return &init.GeometryShader;
    if (element == "pixelshader")
        return &init.PixelShader;
    if (element == "computeshader")
        return &init.ComputeShader;
    return nullptr;
}

// Same pattern for the per-bucket flag words; the shadow member is named by "shadowmaprender", not
// by the bucket word "shadowrender".
RenderFlag* CallFlagWordOf(RenderCallFlags& flags, const std::string& element)
{
    if (element == "normalrender")
        return &flags.NormalRender;
    if (element == "preculling")
        return &flags.PreCulling;
    if (element == "postculling")
        return &flags.PostCulling;
    if (element == "prerender")
        return &flags.PreRender;
    if (element == "postrender")
        return &flags.PostRender;
    if (element == "shadowmaprender")
        return &flags.ShadowMapRender;
    if (element == "transparentrender")
        return &flags.TransparentRender;
    return nullptr;
}

// A "rasterizerdesc", "depthstencildesc" or "blenddesc" reference: "nullptr" keeps the current
// description, as does a reference that cannot be resolved (the resolver reports it).
template <class Desc> void ApplyStateReference(const ConfigBlockParser& block, const std::string& word, Desc& desc)
{
    // The check is exact and case-sensitive: "NullPtr" is passed on to ResolveReference as a name.
    if (word == "nullptr")
        return;
    // desc = *referenced copies the stored description, so the pass holds its own values.
    const Desc* referenced = Configuration::ResolveReference<const Desc*>(word, block.Section(), block.Key());
    if (referenced)
        desc = *referenced;
}
}   // namespace

RenderFlag Configuration::ParseRenderFlag(const std::string& flagWord)
{
    // An unknown word is logged and adds no bits to the list it sits in.
    RenderFlag bits = RenderFlag::NoFlags;
    if (!FindBits(kRenderFlags, flagWord, bits))
        Debug::LogError("Could not parse RenderFlag " + flagWord + " in a RenderCallFlags config complex type.", LogLevel::Warning);
    return bits;
}

ShaderType Configuration::ParseShaderType(const std::string& flagWord)
{
    ShaderType bits = ShaderType::VertexShader;
    // An unknown word logs a warning and yields VertexShader, so inside a "shadermask" list it
    // sets bit 0x1 rather than adding nothing.
    if (!FindBits(kShaderTypes, flagWord, bits))
    {
        Debug::LogError("Could not parse ShaderType " + flagWord + " in a ShaderInit config complex type.", LogLevel::Warning);
        return ShaderType::VertexShader;
    }
    return bits;
}

RenderPassBucket Configuration::ParseRenderPassBucket(const std::string& flagWord)
{
    // Unknown bucket words fall back to NoAutoRender, which is 0.
    RenderPassBucket bits = RenderPassBucket::NoAutoRender;
    if (!FindBits(kBuckets, flagWord, bits))
        Debug::LogError("Could not parse RenderPassBucket " + flagWord + " in a RenderPassInit config complex type.", LogLevel::Warning);
    return bits;
}

// Builds into a local and moves it into result only when a file name was given, so on false result
// keeps what it held. EntryPoint, IsCompiled and UseOptimization keep the ShaderFile defaults when
// their lines are absent.
bool RenderPassDescParser::ParseShaderFile(const std::string& section, const std::string& name,
                                           const std::vector<std::string>& lines, ShaderFile& result)
{
    const ConfigBlockParser block(
        section, name,
        {" of Shader File (too few arguments) with name ", " of ShaderFile (not a valid element) with name "});
    ShaderFile file;
    block.ForEachElement(lines,
                         [&](const std::string& element, const std::vector<std::string>& words)
                         {
                             // Read without a size check: each callback here expects
                             // ForEachElement to pass the element word and at least one value.
                             const std::string& value = words[1];
                             // The file name is widened with StringToWString; the entry point
                             // stays a narrow string.
                             if (element == "filename")
                                 file.Filename = StringToWString(value);
                             else if (element == "entrypoint")
                                 file.EntryPoint = value;
                             else if (element == "iscompiled")
                                 file.IsCompiled = Configuration::ParseBool(value);
                             else if (element == "useoptimization")
                                 file.UseOptimization = Configuration::ParseBool(value);
                             else
                                 return false;
                             return true;
                         });
    if (file.Filename.empty())
    {
        block.LogWithKey("Filename not set in ShaderFile with name ");
        return false;
    }
    result = std::move(file);
    return true;
}

// Keeps the raw lines unparsed. They are split and parsed by AddMacroLine each time a
// render-pass-init block names the set, so a bad line is reported once per such block, with that
// block's key.
ShaderMacroSet RenderPassDescParser::ParseShaderMacroSet(const std::vector<std::string>& lines)
{
    ShaderMacroSet set;
    set.Lines = lines;
    return set;
}

// Never fails: elements not given keep the RenderCallFlags defaults, and the result is stored even
// if every line was rejected.
RenderCallFlags RenderPassDescParser::ParseRenderCallFlags(const std::string& section, const std::string& name,
                                                           const std::vector<std::string>& lines)
{
    const ConfigBlockParser block(
        section, name,
        {" of RenderCallFlags (too few arguments) with name ", " of RenderCallFlags (not a valid element) with name "});
    RenderCallFlags flags;
    block.ForEachElement(lines,
                         [&](const std::string& element, const std::vector<std::string>& words)
                         {
                             RenderFlag* word = CallFlagWordOf(flags, element);
                             if (!word)
                                 return false;
                             // Each bucket element holds a whole "|" list for that bucket;
                             // "prerender clearrendertarget|noupdatecb" sets PreRender to 0x100 |
                             // 0x200 = 0x300.
                             ParseFlagList(block, element, words[1], " of RenderCallFlags (too few flags) with name ",
                                           &Configuration::ParseRenderFlag, *word);
                             return true;
                         });
    return flags;
}

ShaderInit RenderPassDescParser::ParseShaderInit(const std::string& section, const std::string& name,
                                                 const std::vector<std::string>& lines)
{
    const ConfigBlockParser block(
        section, name,
        {" of ShaderInit (too few arguments) with name ", " of ShaderInit (not a valid element) with name "});
    ShaderInit init;
    block.ForEachElement(lines,
                         [&](const std::string& element, const std::vector<std::string>& words)
                         {
                             // Stage elements name a stored shader-file entry, whose copy replaces
                             // the whole stage member.
                             const std::string& value = words[1];
                             if (element == "shadermask")
                             {
                                 ParseFlagList(block, element, value, " of ShaderInit (too few flags) with name ",
                                               &Configuration::ParseShaderType, init.ShaderMask);
                                 return true;
                             }
                             // Naming a stage does not add it to the mask; the mask lists the stages in use.
                             if (ShaderFile* stage = StageOf(init, element))
                             {
                                 *stage =
                                     Configuration::ResolveReference<ShaderFile>(value, block.Section(), block.Key());
                                 return true;
                             }
                             return false;
                         });
    return init;
}

// Expects the words as element, type, macro name and value, plus a second value for float2, as in
// "shadermacro float2 OFFSET 0.5 1.0". The type is lower-cased; the name and values are kept as
// written. Errors from a macro set are logged directly with the pass key; the others go through
// the block's too-few message. A macro is added only when every value it needs was read.
void RenderPassDescParser::AddMacroLine(const ConfigBlockParser& block, const std::vector<std::string>& words,
                                        bool fromMacroSet, RenderPassInit& result)
{
    const std::string& key = block.Key();
    // Guards the error text against an empty words list.
    const std::string firstWord = words.empty() ? std::string() : words[0];
    if (words.size() < 4)
    {
        if (fromMacroSet)
            Debug::LogError("Could not parse Element " + firstWord +
                                " of RenderPassInit in a Macro set (too few arguments) with name " + key,
                            LogLevel::Warning);
        else
            block.LogTooFew(ConfigBlockParser::ToLower(firstWord));
        return;
    }
    const std::string type = ConfigBlockParser::ToLower(words[1]);
    const std::string& macroName = words[2];
    const std::string& value = words[3];
    // Checked before the type dispatch so a float2 with one value is reported as too few
    // arguments, not as a failed read.
    if (type == "float2" && words.size() < 5)
    {
        if (fromMacroSet)
            Debug::LogError("Could not parse Element " + type +
                                " of RenderPassInit in a Macro set (too few arguments) with "
                                "RenderPassInit name " +
                                key,
                            LogLevel::Warning);
        else
            block.LogTooFew(ConfigBlockParser::ToLower(firstWord));
        return;
    }

    // Of the types below, bool and string have no failure path here, and a string macro keeps only
    // words[3], dropping any further words.
    if (type == "float")
    {
        float number = 0.0f;
        // Nothing is added when the value cannot be read.
        if (block.ReadFloat(type, value, number))
            result.AddShaderMacro(macroName, number);
    }
    else if (type == "int")
    {
        int32_t number = 0;
        if (block.ReadInt(type, value, number))
            result.AddShaderMacro(macroName, number);
    }
    else if (type == "uint")
    {
        // Read as signed 32-bit and passed on as unsigned: -1 gives 4294967295.
        int32_t number = 0;
        if (block.ReadInt(type, value, number))
            result.AddShaderMacro(macroName, uint32_t(number));
    }
    else if (type == "double")
    {
        double number = 0.0;
        if (block.ReadDouble(type, value, number))
            result.AddShaderMacro(macroName, number);
    }
    else if (type == "bool")
        result.AddShaderMacro(macroName, Configuration::ParseBool(value));
    else if (type == "string")
        result.AddShaderMacro(macroName, value);
    else if (type == "float2")
    {
        DirectX::XMFLOAT2 number(0.0f, 0.0f);
        // && stops at the first failed read, so y is read only when x succeeded, and a half-read
        // pair adds nothing.
        if (block.ReadFloat(type, value, number.x) && block.ReadFloat(type, words[4], number.y))
            result.AddShaderMacro(macroName, number);
    }
    else if (fromMacroSet)
        Debug::LogError("Could not parse type " + type +
                            " of RenderPassInit in a Macro set (not a valid type) with "
                            "RenderPassInit name " +
                            key,
                        LogLevel::Warning);
    else
        Debug::LogError("Could not parse type " + type +
                            " of RenderPassInit in macro definition (not a valid type) with name " + key,
                        LogLevel::Warning);
}

// Same local-then-move pattern as ParseShaderFile: result changes only when UniqueName was set.
// Elements may repeat; later scalar lines overwrite earlier ones, and each shadermacro line calls
// AddShaderMacro again.
bool RenderPassDescParser::ParseRenderPassInit(const std::string& section, const std::string& name,
                                               const std::vector<std::string>& lines, RenderPassInit& result)
{
    const ConfigBlockParser block(
        section, name,
        {" of RenderPassInit (too few arguments) with name ", " of RenderPassInit (not a valid element) with name "});
    RenderPassInit init;
    block.ForEachElement(
        lines,
        [&](const std::string& element, const std::vector<std::string>& words)
        {
            // Reference elements replace the whole member with a copy of the named stored entry
            // rather than merging into it, so of several shaderinit lines the last one wins. The
            // three state descriptions keep their current value on "nullptr" or an unresolved
            // name.
            const std::string& value = words[1];
            if (element == "uniquename")
                init.UniqueName = StringToWString(value);
            else if (element == "clearcolor")
            {
                // All four numbers or nothing: a short or unreadable colour changes nothing.
                if (words.size() < 5)
                {
                    block.LogTooFew(element);
                    // Returning true keeps ForEachElement from treating clearcolor as an unknown
                    // element; only the too-few message is logged.
                    return true;
                }
                float color[4] = {};
                for (int i = 0; i < 4; ++i)
                {
                    if (!block.ReadFloat(element, words[1 + i], color[i]))
                        return true;
                }
                // UseClearColor and the colour are set only after all four reads succeed;
                // "clearcolor 0 0 0 1" gives black with alpha 1.
                init.UseClearColor = 1;
                for (int i = 0; i < 4; ++i)
                    init.ClearColor[i] = color[i];
            }
            else if (element == "renderpassbucket")
                ParseFlagList(block, element, value, " of RenderPassInit (too few flags) with name ",
                              &Configuration::ParseRenderPassBucket, init.RenderPassBucket);
            else if (element == "autoassign")
                init.AutoAssign = Configuration::ParseBool(value);
            else if (element == "shaderinit")
                init.ShaderInit = Configuration::ResolveReference<ShaderInit>(value, block.Section(), block.Key());
            else if (element == "rendercallflags")
                init.RenderCallFlags =
                    Configuration::ResolveReference<RenderCallFlags>(value, block.Section(), block.Key());
            else if (element == "rasterizerdesc")
                ApplyStateReference(block, value, init.RasterizerDesc);
            else if (element == "depthstencildesc")
                ApplyStateReference(block, value, init.DepthStencilDesc);
            else if (element == "blenddesc")
                ApplyStateReference(block, value, init.BlendDesc);
            else if (element == "shadermacro")
                AddMacroLine(block, words, false, init);
            else if (element == "shadermacroset")
            {
                // An unresolved set has no lines and so adds nothing.
                const ShaderMacroSet set =
                    Configuration::ResolveReference<ShaderMacroSet>(value, block.Section(), block.Key());
                // Set lines are split on single spaces and passed with fromMacroSet true, so their
                // errors use the macro-set wording and this pass's key.
                for (const std::string& line : set.Lines)
                    AddMacroLine(block, Configuration::SplitString(line, ' '), true, init);
            }
            else
                return false;
            return true;
        });
    // A pass without a unique name is rejected even if all its other lines parsed.
    if (init.UniqueName.empty())
    {
        block.LogWithKey("UniqueName not set in RenderPassInit with name ");
        return false;
    }
    result = std::move(init);
    return true;
}

// Stores only a file that ParseShaderFile accepted; a rejected block leaves nothing under
// "section.name".
void Configuration::ParseShaderFile(const std::string& section, const std::string& name,
                                    const std::vector<std::string>& lines)
{
    ShaderFile file;
    if (RenderPassDescParser::ParseShaderFile(section, name, lines, file))
        StoreComplexType(section + "." + name, std::move(file));
}

void Configuration::ParseShaderMacroSet(const std::string& section, const std::string& name,
                                        const std::vector<std::string>& lines)
{
    // Macro sets, call flags and shader inits are stored unconditionally, since their parsers
    // cannot fail.
    StoreComplexType(section + "." + name, RenderPassDescParser::ParseShaderMacroSet(lines));
}

void Configuration::ParseRenderCallFlags(const std::string& section, const std::string& name,
                                         const std::vector<std::string>& lines)
{
    StoreComplexType(section + "." + name, RenderPassDescParser::ParseRenderCallFlags(section, name, lines));
}

void Configuration::ParseShaderInit(const std::string& section, const std::string& name,
                                    const std::vector<std::string>& lines)
{
    StoreComplexType(section + "." + name, RenderPassDescParser::ParseShaderInit(section, name, lines));
}

// As with shader files, a pass is stored only when it had a unique name.
void Configuration::ParseRenderPassInit(const std::string& section, const std::string& name,
                                        const std::vector<std::string>& lines)
{
    RenderPassInit init;
    if (RenderPassDescParser::ParseRenderPassInit(section, name, lines, init))
        StoreComplexType(section + "." + name, std::move(init));
}
