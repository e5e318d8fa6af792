#pragma once
// Stands in for the D3DX vs_1_x assembler. The shaders are never executed here, so the "code"
// is the checked source text itself (NUL-terminated, packed into 32-bit words).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace d3dx {

// Checks the header (vs_1_0 or vs_1_1), that every instruction is a known vs_1_1 one with
// its number of operands, and that declarations come before the instructions. On failure
// errors names the line and code is left empty.
bool AssembleShader(std::string_view source, std::vector<uint32_t>* code, std::string* errors);

}  // namespace d3dx
