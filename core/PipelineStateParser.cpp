/*
 * Parses a configuration block's lines into Direct3D 11 rasterizer, depth-stencil and blend
 * descriptions and stores each one under its section and name. Each parser starts from a default
 * description and hands the lines to a ConfigBlockParser, whose ForEachElement passes the callback
 * the element name and the line's words. The callback sets one field from the value, using the
 * word tables for enum values, and returns false for an element it does not know. A word missing
 * from its table is logged and leaves the field unchanged, so a partly wrong block still yields a
 * complete description.
 */
#include "core/PipelineStateParser.h"

#include "core/ConfigBlockParser.h"
#include "core/Configuration.h"
#include "core/ConfigurationReader.h"
#include "core/RenderPassInit.h"

#include <cstdint>

namespace
{
// One entry of a value table: the lower-case word and the Direct3D constant it stands for.
struct WordValue
{
    const char* word;
    int value;
};

// Looks a lower-cased value word up in a table; false when it is not there.
template <size_t N, class T> bool LookupWord(const WordValue (&table)[N], const std::string& word, T& member)
{
    // Lower-casing lets 'Solid' and 'SOLID' match the same entry; the first match wins, and on a
    // miss member is not written.
    const std::string lower = ConfigBlockParser::ToLower(word);
    for (const WordValue& entry : table)
    {
        if (lower == entry.word)
        {
            member = static_cast<T>(entry.value);
            return true;
        }
    }
    return false;
}

// Sets member from the word, or logs "<failure text> + key" and leaves it.
template <size_t N, class T>
void ParseWord(const ConfigBlockParser& block, const WordValue (&table)[N], const std::string& word, T& member,
               const char* failureText)
{
    // On a miss the field keeps the value the default description gave it.
    if (!LookupWord(table, word, member))
        block.LogWithKey(failureText);
}

// The descriptor flags are Win32 BOOLs, so the bool from Configuration::ParseBool is mapped to
// TRUE or FALSE explicitly.
BOOL ParseTruth(const std::string& word)
{
    return Configuration::ParseBool(word) ? TRUE : FALSE;
}

// Each table lists every word accepted for its fields; any other word is refused and logged.
const WordValue kFillModes[] = {{"wireframe", D3D11_FILL_WIREFRAME}, {"solid", D3D11_FILL_SOLID}};

const WordValue kCullModes[] = {{"none", D3D11_CULL_NONE}, {"front", D3D11_CULL_FRONT}, {"back", D3D11_CULL_BACK}};

const WordValue kDepthWriteMasks[] = {{"zero", D3D11_DEPTH_WRITE_MASK_ZERO}, {"all", D3D11_DEPTH_WRITE_MASK_ALL}};

// Shared by DepthFunc and by the StencilFunc of both faces.
const WordValue kComparisons[] = {
    {"never", D3D11_COMPARISON_NEVER},
    {"less", D3D11_COMPARISON_LESS},
    {"equal", D3D11_COMPARISON_EQUAL},
    {"less_equal", D3D11_COMPARISON_LESS_EQUAL},
    {"greater", D3D11_COMPARISON_GREATER},
    {"not_equal", D3D11_COMPARISON_NOT_EQUAL},
    {"greater_equal", D3D11_COMPARISON_GREATER_EQUAL},
    {"always", D3D11_COMPARISON_ALWAYS},
};

// Shared by the fail, depth-fail and pass operations of both faces.
const WordValue kStencilOps[] = {
    {"keep", D3D11_STENCIL_OP_KEEP},         {"zero", D3D11_STENCIL_OP_ZERO},
    {"replace", D3D11_STENCIL_OP_REPLACE},   {"incr_sat", D3D11_STENCIL_OP_INCR_SAT},
    {"decr_sat", D3D11_STENCIL_OP_DECR_SAT}, {"invert", D3D11_STENCIL_OP_INVERT},
    {"incr", D3D11_STENCIL_OP_INCR},         {"decr", D3D11_STENCIL_OP_DECR},
};

// Shared by the colour and alpha source and destination factors.
const WordValue kBlends[] = {
    {"zero", D3D11_BLEND_ZERO},
    {"one", D3D11_BLEND_ONE},
    {"src_color", D3D11_BLEND_SRC_COLOR},
    {"inv_src_color", D3D11_BLEND_INV_SRC_COLOR},
    {"src_alpha", D3D11_BLEND_SRC_ALPHA},
    {"inv_src_alpha", D3D11_BLEND_INV_SRC_ALPHA},
    {"dest_alpha", D3D11_BLEND_DEST_ALPHA},
    {"inv_dest_alpha", D3D11_BLEND_INV_DEST_ALPHA},
    {"dest_color", D3D11_BLEND_DEST_COLOR},
    {"inv_dest_color", D3D11_BLEND_INV_DEST_COLOR},
    {"src_alpha_sat", D3D11_BLEND_SRC_ALPHA_SAT},
    {"blend_factor", D3D11_BLEND_BLEND_FACTOR},
    {"inv_blend_factor", D3D11_BLEND_INV_BLEND_FACTOR},
    {"src1_color", D3D11_BLEND_SRC1_COLOR},
    {"inv_src1_color", D3D11_BLEND_INV_SRC1_COLOR},
    {"src1_alpha", D3D11_BLEND_SRC1_ALPHA},
    {"inv_src1_alpha", D3D11_BLEND_INV_SRC1_ALPHA},
};

// Shared by BlendOp and BlendOpAlpha.
const WordValue kBlendOps[] = {{"add", D3D11_BLEND_OP_ADD},
                               {"subtract", D3D11_BLEND_OP_SUBTRACT},
                               {"rev_subtract", D3D11_BLEND_OP_REV_SUBTRACT},
                               {"min", D3D11_BLEND_OP_MIN},
                               {"max", D3D11_BLEND_OP_MAX}};

// Each line sets the mask from a single word, so it picks one channel or 'all'; words are never
// combined.
const WordValue kWriteMasks[] = {{"red", D3D11_COLOR_WRITE_ENABLE_RED},
                                 {"green", D3D11_COLOR_WRITE_ENABLE_GREEN},
                                 {"blue", D3D11_COLOR_WRITE_ENABLE_BLUE},
                                 {"alpha", D3D11_COLOR_WRITE_ENABLE_ALPHA},
                                 {"all", D3D11_COLOR_WRITE_ENABLE_ALL}};

// The length of the RenderTarget array in D3D11_BLEND_DESC; 'rendertarget' indices are checked
// against it.
constexpr int kBlendRenderTargetCount = 8;
}   // namespace

D3D11_RASTERIZER_DESC PipelineStateParser::ParseRasterizerDesc(const std::string& section, const std::string& name,
                                                               const std::vector<std::string>& lines)
{
    // The two texts are the block's messages for a line with too few words and for an unknown
    // element name.
    const ConfigBlockParser block(
        section, name,
        {" of Rasterizer Desc (too few arguments) with name ", " of RasterizerDesc (not a valid element) with name "});
    // Fields the block does not mention keep the values of DefaultRasterizerDesc.
    D3D11_RASTERIZER_DESC desc = DefaultRasterizerDesc();
    block.ForEachElement(lines,
                         [&](const std::string& element, const std::vector<std::string>& words)
                         {
                             // The value is the second word of the line; element names are matched
                             // in their lower-case spelling.
                             const std::string& value = words[1];
                             if (element == "fillmode")
                                 ParseWord(block, kFillModes, value, desc.FillMode,
                                           "Could not parse FillMode of Rasterizer Desc with name ");
                             else if (element == "cullmode")
                                 ParseWord(block, kCullModes, value, desc.CullMode,
                                           "Could not parse CullMode of Rasterizer Desc with name ");
                             else if (element == "frontcounterclockwise")
                                 desc.FrontCounterClockwise = ParseTruth(value);
                             else if (element == "depthbias")
                             {
                                 // Read into a local so that a refused value leaves DepthBias at
                                 // its default.
                                 int32_t bias = 0;
                                 if (block.ReadInt(element, value, bias))
                                     desc.DepthBias = bias;
                             }
                             else if (element == "depthbiasclamp")
                                 block.ReadFloat(element, value, desc.DepthBiasClamp);
                             else if (element == "slopescaleddepthbias")
                                 block.ReadFloat(element, value, desc.SlopeScaledDepthBias);
                             else if (element == "depthclipenable")
                                 desc.DepthClipEnable = ParseTruth(value);
                             else if (element == "scissorenable")
                                 desc.ScissorEnable = ParseTruth(value);
                             else if (element == "multisampleenable")
                                 desc.MultisampleEnable = ParseTruth(value);
                             else if (element == "antialiasedlineenable")
                                 desc.AntialiasedLineEnable = ParseTruth(value);
                             else
                                 return false;
                             // True for every recognized element, including one whose value was
                             // refused; only an unknown name returns false.
                             return true;
                         });
    return desc;
}

D3D11_DEPTH_STENCIL_DESC PipelineStateParser::ParseDepthStencilDesc(const std::string& section, const std::string& name,
                                                                    const std::vector<std::string>& lines)
{
    const ConfigBlockParser block(section, name,
                                  {" of DepthStencil Desc (too few arguments) with name ",
                                   " of DepthStencilDesc (not a valid element) with name "});
    // Fields the block does not mention keep the values of DefaultDepthStencilDesc.
    D3D11_DEPTH_STENCIL_DESC desc = DefaultDepthStencilDesc();

    // Stencil masks are written in base 16; only the low 8 bits count.
    auto readMask = [&](const std::string& element, const std::string& value, UINT8& mask)
    {
        // For example 'ff' gives 255, '1ff' is masked to 255 and '100' to 0; a failed read leaves
        // the mask as it was.
        uint32_t parsed = 0;
        if (block.ReadHex(element, value, parsed))
            mask = UINT8(parsed & 0xFF);
    };

    block.ForEachElement(
        lines,
        [&](const std::string& element, const std::vector<std::string>& words)
        {
            const std::string& value = words[1];
            // Face settings use dotted names, so the front and back faces are set separately with
            // the same tables.
            if (element == "depthenable")
                desc.DepthEnable = ParseTruth(value);
            else if (element == "depthwritemask")
                ParseWord(block, kDepthWriteMasks, value, desc.DepthWriteMask,
                          "Could not parse DepthWriteMask of DepthStencil Desc with name ");
            else if (element == "depthfunc")
                ParseWord(block, kComparisons, value, desc.DepthFunc,
                          "Could not parse DepthFunc of DepthStencil Desc with name ");
            else if (element == "stencilenable")
                desc.StencilEnable = ParseTruth(value);
            else if (element == "stencilreadmask")
                readMask(element, value, desc.StencilReadMask);
            else if (element == "stencilwritemask")
                readMask(element, value, desc.StencilWriteMask);
            else if (element == "frontface.stencilfailop")
                ParseWord(block, kStencilOps, value, desc.FrontFace.StencilFailOp,
                          "Could not parse FrontFace.StencilFailOp of DepthStencil Desc with name ");
            else if (element == "frontface.stencildepthfailop")
                ParseWord(block, kStencilOps, value, desc.FrontFace.StencilDepthFailOp,
                          "Could not parse FrontFace.StencilDepthFailOp of DepthStencil Desc with name ");
            else if (element == "frontface.stencilpassop")
                ParseWord(block, kStencilOps, value, desc.FrontFace.StencilPassOp,
                          "Could not parse FrontFace.StencilPassOp of DepthStencil Desc with name ");
            else if (element == "frontface.stencilfunc")
                ParseWord(block, kComparisons, value, desc.FrontFace.StencilFunc,
                          "Could not parse FrontFace.StencilFunc of DepthStencil Desc with name ");
            else if (element == "backface.stencilfailop")
                ParseWord(block, kStencilOps, value, desc.BackFace.StencilFailOp,
                          "Could not parse BackFace.StencilFailOp of DepthStencil Desc with name ");
            else if (element == "backface.stencildepthfailop")
                ParseWord(block, kStencilOps, value, desc.BackFace.StencilDepthFailOp,
                          "Could not parse BackFace.StencilDepthFailOp of DepthStencil Desc with name ");
            else if (element == "backface.stencilpassop")
                ParseWord(block, kStencilOps, value, desc.BackFace.StencilPassOp,
                          "Could not parse BackFace.StencilPassOp of DepthStencil Desc with name ");
            else if (element == "backface.stencilfunc")
                ParseWord(block, kComparisons, value, desc.BackFace.StencilFunc,
                          "Could not parse BackFace.StencilFunc of DepthStencil Desc with name ");
            else
                return false;
            return true;
        });
    return desc;
}

D3D11_BLEND_DESC PipelineStateParser::ParseBlendDesc(const std::string& section, const std::string& name,
                                                     const std::vector<std::string>& lines)
{
    const ConfigBlockParser block(
        section, name,
        {" of Blend Desc (too few arguments) with name ", " of BlendDesc (not a valid element) with name "});
    D3D11_BLEND_DESC desc = SetDefaultBlendDesc();
    // Lines that come before any 'rendertarget' line apply to target 0.
    int target = 0;   // -1 after a refused "rendertarget" line

    block.ForEachElement(
        lines,
        [&](const std::string& element, const std::vector<std::string>& words)
        {
            const std::string& value = words[1];
            if (element == "rendertarget")
            {
                // 'rendertarget 3' points the following per-target lines at RenderTarget[3]; 8 or
                // a negative index switches them off until a valid index comes.
                const int32_t index = ConfigurationReader::AtoI(value);
                if (index >= 0 && index < kBlendRenderTargetCount)
                    target = index;
                else
                {
                    target = -1;
                    block.LogWithKey("Could not parse Element rendertarget " + value +
                                     " of BlendDesc (render target index not within 0 to 7, the "
                                     "lines for that target are ignored) with name ");
                }
                // Counted as handled even when refused, so the line is not reported a second time
                // as an unknown element.
                return true;
            }
            if (element == "alphatocoverageenable")
            {
                // This flag and IndependentBlendEnable belong to the whole description and are
                // taken whatever target is selected; Direct3D 11 uses only RenderTarget[0] unless
                // IndependentBlendEnable is TRUE.
                desc.AlphaToCoverageEnable = ParseTruth(value);
                return true;
            }
            if (element == "independentblendenable")
            {
                desc.IndependentBlendEnable = ParseTruth(value);
                return true;
            }

            // After a refused index, per-target lines write into this throwaway copy: their values
            // are still checked and logged but change nothing in desc.
            D3D11_RENDER_TARGET_BLEND_DESC scratch = {};
            D3D11_RENDER_TARGET_BLEND_DESC& rt = target >= 0 ? desc.RenderTarget[target] : scratch;
            // The same element names serve every target: 'srcblend src_alpha' after 'rendertarget
            // 2' sets RenderTarget[2].SrcBlend.
            if (element == "blendenable")
                rt.BlendEnable = ParseTruth(value);
            else if (element == "srcblend")
                ParseWord(block, kBlends, value, rt.SrcBlend, "Could not parse SrcBlend of Blend Desc with name ");
            else if (element == "destblend")
                ParseWord(block, kBlends, value, rt.DestBlend, "Could not parse DestBlend of Blend Desc with name ");
            else if (element == "blendop")
                ParseWord(block, kBlendOps, value, rt.BlendOp, "Could not parse BlendOp of Blend Desc with name ");
            else if (element == "srcblendalpha")
                ParseWord(block, kBlends, value, rt.SrcBlendAlpha,
                          "Could not parse SrcBlendAlpha of Blend Desc with name ");
            else if (element == "destblendalpha")
                ParseWord(block, kBlends, value, rt.DestBlendAlpha,
                          "Could not parse DestBlendAlpha of Blend Desc with name ");
            else if (element == "blendopalpha")
                ParseWord(block, kBlendOps, value, rt.BlendOpAlpha,
                          "Could not parse BlendOpAlpha of Blend Desc with name ");
            else if (element == "rendertargetwritemask")
                ParseWord(block, kWriteMasks, value, rt.RenderTargetWriteMask,
                          "Could not parse RenderTargetWriteMask of Blend Desc with name ");
            else
                return false;
            return true;
        });
    return desc;
}

void Configuration::ParseRasterizerDesc(const std::string& section, const std::string& name,
                                        const std::vector<std::string>& lines)
{
    // Stored under 'section.name': section 'States' and name 'Opaque' give the key
    // 'States.Opaque', the scheme the other two parsers also follow.
    StoreComplexType(section + "." + name, PipelineStateParser::ParseRasterizerDesc(section, name, lines));
}

void Configuration::ParseDepthStencilDesc(const std::string& section, const std::string& name,
                                          const std::vector<std::string>& lines)
{
    StoreComplexType(section + "." + name, PipelineStateParser::ParseDepthStencilDesc(section, name, lines));
}

void Configuration::ParseBlendDesc(const std::string& section, const std::string& name,
                                   const std::vector<std::string>& lines)
{
    StoreComplexType(section + "." + name, PipelineStateParser::ParseBlendDesc(section, name, lines));
}
