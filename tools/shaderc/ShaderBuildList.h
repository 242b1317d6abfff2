#pragma once
// Works out which shaders the game build compiles: every HLSL file of the shader folder whose
// name begins with a stage prefix (vsName.hlsl, psName.hlsl, csName.hlsl ...) with its entry
// point "main", and every compiled "ShaderFile" block of the game configuration, with the stage
// of the "ShaderInit" line that refers to it and the block's own entry point and optimisation.
// Plain C++ with no Direct3D, so the rules can be checked on their own.

#include <string>
#include <vector>

struct ShaderBuildJob
{
    std::string Name;       // output is <Name>.cso; the source is <Name>.hlsl
    std::string EntryPoint; // "main" unless a configuration block names another
    std::string Profile;    // "vs_5_0", "ps_5_0", "cs_5_0" ...
    bool UseOptimization = true;
    std::string Origin;     // configuration key of the block, or the source file name
};

struct ShaderBuildList
{
    std::vector<ShaderBuildJob> Jobs;
    std::string CompiledFolder; // value of Pathes.ShaderCompiled
    std::string SourceFolder;   // value of Pathes.ShaderHLSL
    std::vector<std::string> Warnings;
};

// Stage prefix of a shader name ("vs", "hs", "ds", "gs", "ps", "cs") when it is followed by an
// upper-case letter or a digit; empty otherwise.
std::string StagePrefixOf(const std::string& name);

// Reads "<configFolder>/includes.cfg" and every file it names, and lists the HLSL files of
// shaderFolder. Problems (unreadable files, compiled blocks without a source, clashing entry
// points) are collected as warnings; the list holds every job that can be built.
ShaderBuildList MakeShaderBuildList(const std::string& configFolder, const std::string& shaderFolder);
