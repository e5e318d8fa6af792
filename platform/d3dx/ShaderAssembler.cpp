/*
 * Checks vertex shader source line by line and, if it passes, returns the text itself packed into
 * words. Each line loses its comment, is trimmed and is split into an opcode and its operand text;
 * the first line with content must be the version, and later ones are declarations or instructions
 * looked up in a table. The first problem stops the scan. Operands are counted but not parsed.
 */
#include "platform/d3dx/ShaderAssembler.h"

#include <cstring>
#include <map>

namespace d3dx {

namespace {

// The counts include the destination register, so add has 3.
const std::map<std::string, int>& Operands() {
    static const std::map<std::string, int> table = {
        {"add", 3}, {"dp3", 3},  {"dp4", 3},  {"dst", 3},  {"exp", 2},  {"expp", 2}, {"frc", 2},
        {"lit", 2}, {"log", 2},  {"logp", 2}, {"m3x2", 3}, {"m3x3", 3}, {"m3x4", 3}, {"m4x3", 3},
        {"m4x4", 3}, {"mad", 4}, {"max", 3},  {"min", 3},  {"mov", 2},  {"mul", 3},  {"nop", 0},
        {"rcp", 2}, {"rsq", 2},  {"sge", 3},  {"slt", 3},  {"sub", 3}};
    return table;
}

std::string Trim(std::string_view s) {
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    size_t end = s.find_last_not_of(" \t\r");
    return std::string(s.substr(begin, end - begin + 1));
}

int CountOperands(const std::string& rest) {
    if (rest.empty()) return 0;
    // There is one operand more than there are commas: "r0, v0, c4" has two commas and counts as
    // 3. The empty string is handled first so that nop counts as 0.
    int count = 1;
    for (char c : rest)
        if (c == ',') ++count;
    return count;
}

}  // namespace

bool AssembleShader(std::string_view source, std::vector<uint32_t>* code, std::string* errors) {
    code->clear();
    bool header = false, instructions = false;
    size_t lineNumber = 0;
    auto fail = [&](const std::string& what) {
        if (errors) *errors = "(" + std::to_string(lineNumber) + "): " + what;
        return false;
    };
    size_t pos = 0;
    // Position equal to the size is still a line, the empty one after a final newline; the step
    // past end then finishes the loop.
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view raw = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // The earlier marker wins. A marker not found gives npos, the largest value, so the
        // minimum still works and with neither present substr keeps the whole line.
        size_t comment = std::min(raw.find(';'), raw.find("//"));
        std::string line = Trim(raw.substr(0, comment));
        if (line.empty()) continue;
        size_t split = line.find_first_of(" \t");
        std::string op = line.substr(0, split);
        std::string rest = split == std::string::npos ? "" : Trim(line.substr(split));
        if (!header) {
            if (op != "vs_1_0" && op != "vs_1_1") return fail("vs_1_0 or vs_1_1 expected");
            header = true;
            continue;
        }
        if (op.rfind("dcl_", 0) == 0) {
            if (instructions) return fail("declaration after an instruction");
            if (CountOperands(rest) != 1) return fail("one register expected");
            continue;
        }
        auto known = Operands().find(op);
        if (known == Operands().end()) return fail("unknown instruction " + op);
        if (CountOperands(rest) != known->second) return fail("wrong operand count for " + op);
        instructions = true;
    }
    if (!header) return fail("empty shader");
    // The extra word guarantees at least one zero byte after the text: 7 bytes take 2 words and
    // leave one zero, 8 bytes take 3 words and leave four.
    code->assign(source.size() / 4 + 1, 0);
    std::memcpy(code->data(), source.data(), source.size());
    return true;
}

}  // namespace d3dx
