// packtool: lists, extracts and creates the game's pack files.
//   packtool list PACK
//   packtool extract PACK NAME OUT
//   packtool create PACK FILE...
// Names on the command line and in the listing are UTF-8; in the pack they are CP932.
#include "apps/common/ReportOutput.h"
#include "apps/common/ToolInputs.h"
#include "apps/common/ToolOptions.h"
#include "engine/core/PackFile.h"
#include "engine/core/PackWriter.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: packtool list PACK\n"
    "       packtool extract PACK NAME OUT\n"
    "       packtool create PACK FILE...\n";

// The problem, then the usage, on standard error.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "packtool: %s\n", platform::PrintableText(problem).c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "packtool: %s\n", platform::PrintableText(message).c_str());
    return 1;
}

// Opens the pack the user named; otherwise says why ("packtool: cannot read PACK: there is no
// such file", "... cannot open pack PACK: ...") and returns false.
bool OpenNamedPack(CPackFile& pack, const std::string& path) {
    if (!ToolFileReadable("packtool", path.c_str(), "a pack")) return false;
    if (pack.OpenNative(path)) return true;
    Fail("cannot open pack " + path + ": it is cut short, or is no pack");
    return false;
}

// The entry count the pack's header states; 0 when it cannot be read.
uint32_t StatedCount(const std::string& packPath) {
    std::string header;
    if (!platform::ReadFileStart(packPath, CPackFile::kHeaderSize, header) || header.size() < CPackFile::kHeaderSize)
        return 0;
    uint32_t count = 0;
    for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<unsigned char>(header[4 + size_t(i)]);
    return count;
}

// Whether an entry the directory holds can be one a pack writer made: named in CP932 text
// without control characters, with stored data after the directory that can decode to its size.
bool PlausibleEntry(const CPackFile::Entry& entry, unsigned held) {
    const uint64_t directoryEnd = CPackFile::kHeaderSize + uint64_t{CPackFile::kEntrySize} * held;
    std::string name;
    if (entry.name[0] == '\0' || !platform::TryCp932ToUtf8(entry.name, name)) return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return entry.offset >= directoryEnd && entry.storedSize > 0 && entry.decodedSize > 0 &&
           entry.decodedSize <= uint64_t{entry.storedSize} * CPackFile::kMostDecodedPerStoredByte;
}

int List(const std::string& packPath) {
    CPackFile pack;
    if (!OpenNamedPack(pack, packPath)) return 1;
    // The directory holds the entries the file holds; the stored data of an entry may lie past
    // the end of a pack that was cut short.
    std::error_code ec;
    const uint64_t size = fs::file_size(packPath, ec);
    if (ec) return Fail("cannot open pack " + packPath);
    const uint32_t stated = StatedCount(packPath);
    if (stated == 0) return Fail("the pack " + packPath + " holds no entry: its directory names none");
    for (unsigned i = 0; i < pack.GetCount(); ++i) {
        if (!PlausibleEntry(pack.GetEntry(i), pack.GetCount()))
            return Fail(packPath + " is no pack: entry " + std::to_string(i + 1) + " of its directory is damaged");
    }
    if (stated > pack.GetCount()) {
        return Fail("the pack " + packPath + " is cut short: its directory names " + std::to_string(stated) +
                    " entries and the file holds " + std::to_string(pack.GetCount()));
    }
    unsigned past = 0;
    for (unsigned i = 0; i < pack.GetCount(); ++i) {
        const CPackFile::Entry& entry = pack.GetEntry(i);
        past += uint64_t(entry.offset) + entry.storedSize > size ? 1 : 0;
    }
    if (past > 0) {
        return Fail("the pack " + packPath + " is cut short: " + std::to_string(past) + " of its " +
                    std::to_string(pack.GetCount()) + " entries lie past its end");
    }
    for (unsigned i = 0; i < pack.GetCount(); ++i) {
        const CPackFile::Entry& entry = pack.GetEntry(i);
        std::printf("%s\t%u\t%u\n", platform::PrintableText(platform::Cp932ToUtf8(entry.name)).c_str(), entry.decodedSize,
                    entry.storedSize);
    }
    return 0;
}

int Extract(const std::string& packPath, const std::string& name, const std::string& out) {
    CPackFile pack;
    if (!OpenNamedPack(pack, packPath)) return 1;
    std::string cp932Name;
    char* data = nullptr;
    unsigned size = 0;
    if (!platform::TryUtf8ToCp932(name, cp932Name) || !pack.Read(cp932Name.c_str(), &data, &size)) {
        return Fail("cannot read entry " + name);
    }
    std::unique_ptr<char[]> owned(data);
    std::string why;
    if (!platform::WriteFileReplacing(out, std::string_view(data, size), &why)) {
        return Fail("cannot write " + out + ": " + why);
    }
    return 0;
}

int Create(const std::string& packPath, int count, char** files) {
    if (!ToolFileWritable("packtool", packPath.c_str())) return 1;
    CPackWriter writer;
    std::vector<std::string> names;  // CP932, of the files before
    for (int i = 0; i < count; ++i) {
        const std::string file = files[i];
        std::string data;
        std::string name;
        if (!platform::ReadWholeFile(file, CPackFile::kMaxDecodedSize, data)) {
            return Fail("cannot read " + file + " (missing, not a file, or over " +
                        std::to_string(CPackFile::kMaxDecodedSize >> 20) + " MiB)");
        }
        if (!platform::TryUtf8ToCp932(fs::path(file).filename().string(), name)) {
            return Fail("name not representable in CP932: " + file);
        }
        // The pack finds an entry by its name, letter case aside: a second of one name could
        // never be read.
        for (int before = 0; before < i; ++before) {
            if (platform::EqualsIgnoreCaseCp932(names[before], name))
                return Fail("two files of one name (letter case aside): " + std::string(files[before]) + " and " + file);
        }
        names.push_back(name);
        if (!writer.AddEntry(name, data)) {
            return Fail("cannot store " + file + " (empty, or name over 255 bytes)");
        }
    }
    std::string why;
    if (!writer.Write(packPath, &why)) {
        return Fail("cannot write pack " + packPath + ": " + why);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("packtool");
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage)) return *end;
    if (argc < 2) {
        return Usage("no command given");
    }
    const std::string command = argv[1];
    if (command == "list") {
        return argc == 3 ? List(argv[2]) : Usage("list takes PACK");
    }
    if (command == "extract") {
        if (argc != 5) return Usage("extract takes PACK NAME OUT");
        return ToolFileWritable("packtool", argv[4]) ? Extract(argv[2], argv[3], argv[4]) : 1;
    }
    if (command == "create") {
        return argc >= 4 ? Create(argv[2], argc - 3, argv + 3) : Usage("create takes PACK FILE...");
    }
    return Usage("unknown command " + command);
}
