#pragma once

#include <d3d11.h>

#include <string>
#include <vector>

// Builds Direct3D 11 pipeline-state descriptions from the body lines of "rasterizerdesc",
// "depthstencildesc" and "blenddesc" configuration blocks. Each starts from the Direct3D 11
// default and changes what its lines name; element keywords and value words are compared in
// lower case. Unusable lines are reported at level 1 with the block's key and change nothing.
class PipelineStateParser
{
public:
    static D3D11_RASTERIZER_DESC ParseRasterizerDesc(const std::string& section, const std::string& name,
                                                     const std::vector<std::string>& lines);
    static D3D11_DEPTH_STENCIL_DESC ParseDepthStencilDesc(const std::string& section, const std::string& name,
                                                          const std::vector<std::string>& lines);
    // "rendertarget" selects the target later per-target lines change; an index outside 0 to 7
    // is refused, and per-target lines after it are ignored until a valid index is given.
    static D3D11_BLEND_DESC ParseBlendDesc(const std::string& section, const std::string& name,
                                           const std::vector<std::string>& lines);
};
