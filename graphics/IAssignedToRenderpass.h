#pragma once

#include <string>
#include <vector>

// Something that names the render passes it belongs to. A renderable built with a material whose
// list is not empty takes that list as its render passes.
class IAssignedToRenderpass
{
public:
    virtual std::vector<std::wstring> GetRenderPasses() = 0;
    virtual ~IAssignedToRenderpass() = default;
};
