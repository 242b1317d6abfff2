#pragma once

#include "core/RenderPassInit.h"

#include <string>
#include <vector>

class ConfigBlockParser;

// Builds the render-pass description records from the body lines of "shaderfile",
// "shadermacroset", "rendercallflags", "shaderinit" and "renderpassinit" configuration blocks.
// References to other blocks are resolved through the complex-type store, so the referenced
// types must be stored first. Unusable lines are reported at level 1 with the block's key.
class RenderPassDescParser
{
public:
    // False (with a message) when the block sets no file name.
    static bool ParseShaderFile(const std::string& section, const std::string& name,
                                const std::vector<std::string>& lines, ShaderFile& result);
    static ShaderMacroSet ParseShaderMacroSet(const std::vector<std::string>& lines);
    static RenderCallFlags ParseRenderCallFlags(const std::string& section, const std::string& name,
                                                const std::vector<std::string>& lines);
    static ShaderInit ParseShaderInit(const std::string& section, const std::string& name,
                                      const std::vector<std::string>& lines);
    // False (with a message) when the block sets no unique name.
    static bool ParseRenderPassInit(const std::string& section, const std::string& name,
                                    const std::vector<std::string>& lines, RenderPassInit& result);

private:
    static void AddMacroLine(const ConfigBlockParser& block, const std::vector<std::string>& words, bool fromMacroSet,
                             RenderPassInit& result);
};
