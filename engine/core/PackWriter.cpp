/*
 * Collects compressed entries in memory and lays them out as one archive. AddEntry validates and
 * codes the data at once, Build computes the offsets and joins everything into a string, and Write
 * hands that string to the file layer. Build changes nothing, so entries can still be added after
 * it.
 */
#include "engine/core/PackWriter.h"

#include "engine/core/Lzss.h"
#include "engine/core/PackFile.h"
#include "platform/files/FileIo.h"

#include <memory>

namespace {

void AppendU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

}  // namespace

std::string CPackWriter::StoreLiterals(std::string_view data) {
    std::string code;
    code.reserve(data.size() + data.size() / 8 + 1);
    for (size_t i = 0; i < data.size(); i += 8) {
        // A set flag bit marks a literal, so 0xFF announces eight of them. Ten bytes become 0xFF,
        // eight bytes, 0xFF, two bytes: 12 in all.
        code.push_back(static_cast<char>(0xFF));
        code.append(data.substr(i, 8));
    }
    return code;
}

bool CPackWriter::AddEntry(std::string_view cp932Name, std::string_view data) {
    if (cp932Name.empty() || cp932Name.size() >= CPackFile::kNameSize ||
        cp932Name.find('\0') != std::string_view::npos || data.empty() ||
        data.size() > CPackFile::kMaxDecodedSize) {
        return false;
    }
    const unsigned length = static_cast<unsigned>(data.size());
    auto lzss = std::make_unique<CLzss>();
    char* code = nullptr;
    unsigned codeSize = 0;
    Entry entry{std::string(cp932Name), length, {}};
    if (lzss->Encode(data.data(), &code, length, &codeSize, true) == CLzss::kOk) {
        std::unique_ptr<char[]> owned(code);
        entry.code.assign(owned.get(), codeSize);
    } else {
        entry.code = StoreLiterals(data);
    }
    m_entries.push_back(std::move(entry));
    return true;
}

std::string CPackWriter::Build() const {
    // Data starts right behind the directory: with two entries at 8 + 2 x 268 = 544. If the first
    // holds 100 bytes of code, the second starts at 644.
    uint64_t offset = CPackFile::kHeaderSize + uint64_t{CPackFile::kEntrySize} * m_entries.size();
    std::string out;
    AppendU32(out, 0);
    AppendU32(out, static_cast<uint32_t>(m_entries.size()));
    for (const Entry& entry : m_entries) {
        // Tests the end of the entry's data, not just its start, against the 32-bit limit.
        if (offset + entry.code.size() > UINT32_MAX) {
            return {};
        }
        std::string name = entry.name;
        // AddEntry admits at most 255 bytes, so the padding always leaves a terminating zero.
        name.resize(CPackFile::kNameSize, '\0');
        out += name;
        AppendU32(out, static_cast<uint32_t>(offset));
        AppendU32(out, entry.decodedSize);
        AppendU32(out, static_cast<uint32_t>(entry.code.size()));
        offset += entry.code.size();
    }
    for (const Entry& entry : m_entries) {
        out += entry.code;
    }
    return out;
}

bool CPackWriter::Write(const std::filesystem::path& path, std::string* why) const {
    std::string pack = Build();
    // Only the size limit gives an empty string; a pack without entries still has its 8-byte
    // header.
    if (pack.empty()) {
        if (why != nullptr) *why = "the pack would be over 4 GiB";
        return false;
    }
    return platform::WriteFileReplacing(path, pack, why);
}
