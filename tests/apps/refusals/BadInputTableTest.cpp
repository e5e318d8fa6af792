// Every program of the build against each kind of bad input that fits its arguments, with a
// display and without one. Each row ends on its own within a few seconds with a failure status
// (0 for --help); says at most a few lines besides its usage, the first naming the input and what
// is wrong with it; sends no control byte or byte that is not UTF-8 to the terminal; leaves no
// file behind, changes no input and leaves a device node a device. The rows onto a full file
// system and a device node (a node of its own, made with mknod: a tool that still replaced its
// target would replace it) run where the test runs as root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "apps/mkdata/DataPlace.h"
#include "platform/encoding/Encoding.h"
#include "tests/apps/refusals/ToolInFolder.h"
#include "tests/support/DesktopDisplay.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

// The kinds of bad input.
enum Kind {
    kMissing,        // a file or folder that is not there
    kFolderForFile,  // a folder where a file belongs
    kFileForFolder,  // a file where a folder belongs
    kEmpty,          // an empty file
    kRandomBytes,    // bytes of no format
    kCutInHalf,      // a real sample file cut in half
    kWrongKind,      // a real file of another kind
    kHuge,           // a number (or a place, a member) far beyond what is taken
    kNegative,
    kNotANumber,
    kUnknownOption,
    kNoValue,        // an option without its value, or too few arguments
    kStrayWord,      // an argument that is no option
    kReadOnly,       // an output into a read-only folder
    kUnderAFile,     // an output whose folder is a file
    kFullDisk,       // an output onto a full file system
    kDeviceNode,     // an output onto a device node
    kLongName,       // a name of 5,000 characters
    kNotUtf8,        // a name that is not UTF-8
    kEscapeCodes,    // text or a name holding terminal escape codes
    kHelp,
    kDamagedList,    // a list of random bytes inside a game folder (or an empty source list)
    kFullOutput,     // the report on standard output onto a full device (/dev/full)
    kHugeFile,       // a script, list or file of 3 GB (sparse)
    kNoDisplay,      // a window asked for without a display
    kKinds
};

// Where a row runs: with a display and without one, unless it can only be told at one of them.
enum Where { kBoth, kWithoutADisplayOnly, kAtADesktopOnly };

// A row: the program, the kind of bad input, the case, the program's arguments (words split at
// spaces; {IN} the inputs folder, {OUT} the folder it runs in, {GAME} the sample game, {LONG} a
// 5,000-character name, {LATIN} a name in Latin-1, {ESC} a name holding escape codes, {EMPTY} an
// empty word, {DAMAGED} a game folder of its own whose unit and mission lists are random bytes;
// in {OUT}: {RO} a read-only folder, {FILE} a file, {FULL} a full file system, {NODE} a device
// node), then what the first line names (the same marks; a name as the line shows it)
// and what it says is wrong.
struct Row {
    const char* program;
    Kind kind;
    const char* what;
    const char* arguments;
    const char* names;
    const char* says;
    Where where = kBoth;
    bool buildsTheBattle = false;  // only the battle, once built, tells what is wrong
};

const Row kRows[] = {
    // glenmarrow [-D] [--script FILE] [--port N]: the game starts on any other word.
    {"glenmarrow", kMissing, "a script that is not there", "--script {IN}/none.txt", "{IN}/none.txt", "no such file"},
    {"glenmarrow", kFolderForFile, "a folder for a script", "--script {IN}/folder", "{IN}/folder", "is a folder"},
    {"glenmarrow", kRandomBytes, "a script of random bytes", "--script {IN}/random.bin", "{IN}/random.bin", "line 1"},
    {"glenmarrow", kCutInHalf, "a script cut in half", "--script {IN}/cut-script.txt", "{IN}/cut-script.txt", "line 2"},
    {"glenmarrow", kWrongKind, "a unit list for a script", "--script {IN}/unit.dat", "{IN}/unit.dat", "line 1"},
    {"glenmarrow", kHuge, "a script of one 300,000-character line", "--script {IN}/long-line.txt",
     "{IN}/long-line.txt", "line 1"},
    {"glenmarrow", kHuge, "a port past 65535", "--port 99999999999", "99999999999", "not a port"},
    {"glenmarrow", kNegative, "a negative port", "--port -5", "-5", "not a port"},
    {"glenmarrow", kNotANumber, "a port that is no number", "--port abc", "abc", "not a port"},
    {"glenmarrow", kNoValue, "--script without its file", "--script", "--script", "needs a value"},
    {"glenmarrow", kLongName, "a script of a 5,000-character name", "--script {IN}/{LONG}", "{LONG}", "too long"},
    {"glenmarrow", kNotUtf8, "a script of a Latin-1 name", "--script {IN}/{LATIN}", "{IN}/{LATIN}", "no such file"},
    {"glenmarrow", kEscapeCodes, "a script holding escape codes", "--script {IN}/escapes.txt", "{IN}/escapes.txt",
     "line 1"},
    {"glenmarrow", kHelp, "--help", "--help", "", ""},
    {"glenmarrow", kFullOutput, "--help onto a full device", "--help", "standard output", "No space left"},
    {"glenmarrow", kHugeFile, "a script of 3 GB", "--script {IN}/huge.txt", "{IN}/huge.txt", "more than"},
    {"glenmarrow", kNoDisplay, "no display to show the game on", "", "DISPLAY is not set", "no screen",
     kWithoutADisplayOnly},

    // battlerun
    {"battlerun", kMissing, "an input script that is not there", "--input {IN}/none.txt", "{IN}/none.txt",
     "no such file"},
    {"battlerun", kMissing, "a game folder that is not there", "--data {IN}/none --steps 1", "{IN}/none",
     "does not exist"},
    {"battlerun", kFolderForFile, "a folder for a replay", "--replay {IN}/folder", "{IN}/folder", "is a folder"},
    {"battlerun", kFileForFolder, "a file for the game folder", "--data {IN}/notes.txt --steps 1", "{IN}/notes.txt",
     "not a folder"},
    {"battlerun", kEmpty, "an empty replay", "--replay {IN}/empty.dat", "{IN}/empty.dat", "replay"},
    {"battlerun", kRandomBytes, "an input script of random bytes", "--input {IN}/random.bin", "{IN}/random.bin",
     "line 1"},
    {"battlerun", kCutInHalf, "an input script cut in half", "--input {IN}/cut-input.txt", "{IN}/cut-input.txt",
     "line 2"},
    {"battlerun", kWrongKind, "a plan for a replay", "--replay {IN}/notes.txt", "{IN}/notes.txt", "replay"},
    {"battlerun", kHuge, "--kill 0:99@0, a member no squad has", "--kill 0:99@0 --steps 1", "0:99@0", "names no unit",
     kBoth, true},
    {"battlerun", kHuge, "more steps than it runs", "--steps 99999999999", "99999999999", "--steps"},
    {"battlerun", kNegative, "negative steps", "--steps -5", "-5", "--steps"},
    {"battlerun", kNotANumber, "steps that are no number", "--steps abc", "abc", "--steps"},
    {"battlerun", kUnknownOption, "an unknown option", "--frob", "--frob", "unknown option"},
    {"battlerun", kNoValue, "--steps without its count", "--steps", "--steps", "value"},
    {"battlerun", kStrayWord, "a stray word", "foo", "foo", "unexpected argument"},
    {"battlerun", kReadOnly, "--shot into a read-only folder", "--steps 1 --shot {RO}/a.bmp", "{RO}/a.bmp",
     "cannot write"},
    {"battlerun", kUnderAFile, "--record under a file", "--steps 1 --record {FILE}/r.dat", "{FILE}/r.dat",
     "cannot write"},
    {"battlerun", kFullDisk, "--shot onto a full file system", "--steps 1 --shot {FULL}/a.bmp", "{FULL}/a.bmp",
     "cannot write", kBoth, true},
    {"battlerun", kFullDisk, "--bare-shot onto a full file system, --shot beside",
     "--steps 1 --shot {OUT}/a.bmp --bare-shot {FULL}/b.bmp", "{FULL}/b.bmp", "cannot write", kBoth, true},
    {"battlerun", kFullDisk, "--pilot-out onto a full file system",
     "--steps 1 --autopilot {IN}/plan.txt --pilot-out {FULL}/p.txt", "{FULL}/p.txt", "cannot write", kBoth, true},
    {"battlerun", kDeviceNode, "--pilot-out onto a device node",
     "--steps 1 --autopilot {IN}/plan.txt --pilot-out {NODE}", "{NODE}", "not a plain file"},
    {"battlerun", kLongName, "an input script of a 5,000-character name", "--input {IN}/{LONG}", "{LONG}", "too long"},
    {"battlerun", kNotUtf8, "an input script of a Latin-1 name", "--input {IN}/{LATIN}", "{IN}/{LATIN}",
     "no such file"},
    {"battlerun", kEscapeCodes, "an input script holding escape codes", "--input {IN}/escapes.txt",
     "{IN}/escapes.txt", "line 1"},
    {"battlerun", kEscapeCodes, "a binary line of a plan", "--autopilot {IN}/random.bin --steps 1",
     "{IN}/random.bin", "line 1"},
    {"battlerun", kHelp, "--help", "--help", "", ""},
    {"battlerun", kNotANumber, "empty steps", "--steps {EMPTY}", "--steps", "a count"},
    {"battlerun", kHuge, "a squad past 32 bits", "--kill 99999999999:0@0", "99999999999:0@0", "SQUAD:MEMBER@STEP"},
    {"battlerun", kHuge, "a mission index past 32 bits", "--mission 0:99999999999", "0:99999999999",
     "SECTION:INDEX"},
    {"battlerun", kDamagedList, "a game folder whose lists are damaged", "--data {DAMAGED} --steps 1", "{DAMAGED}",
     "did not all load", kBoth, true},
    {"battlerun", kFullOutput, "the report onto a full device", "--steps 1", "standard output", "No space left",
     kBoth, true},
    {"battlerun", kHugeFile, "an input script of 3 GB", "--input {IN}/huge.txt", "{IN}/huge.txt", "more than"},
    {"battlerun", kHugeFile, "a plan of 3 GB", "--autopilot {IN}/huge.txt", "{IN}/huge.txt", "more than"},
    {"battlerun", kHugeFile, "an input script a byte over 64 MiB", "--input {IN}/over-64mib.txt", "{IN}/over-64mib.txt",
     "more than 67108864 bytes"},
    {"battlerun", kHugeFile, "a replay of 3 GB", "--replay {IN}/huge.dat", "{IN}/huge.dat", "more than"},
    {"battlerun", kEscapeCodes, "--shot into a folder named with escape codes", "--shot {OUT}/{ESC}/a.bmp",
     "{OUT}/{ESC}/a.bmp", "does not exist"},
    {"battlerun", kNotUtf8, "--record into a folder of a Latin-1 name", "--record {OUT}/{LATIN}/r.dat",
     "{OUT}/{LATIN}/r.dat", "does not exist"},
    {"battlerun", kNoDisplay, "--window without a display", "--window", "DISPLAY is not set", "no screen",
     kWithoutADisplayOnly},

    // mkdata OUTDIR [DATADIR]
    {"mkdata", kMissing, "a source folder that is not there", "{OUT}/out {IN}/none", "{IN}/none", "does not exist"},
    {"mkdata", kFileForFolder, "a file for the source folder", "{OUT}/out {IN}/notes.txt", "{IN}/notes.txt",
     "not a folder"},
    {"mkdata", kFileForFolder, "a file for the output folder", "{FILE}", "{FILE}", "Not a directory"},
    {"mkdata", kEmpty, "a source lacking its lists", "{OUT}/out {IN}/folder", "{IN}/folder", "list"},
    {"mkdata", kUnknownOption, "an unknown option", "--frob", "--frob", "unknown option"},
    {"mkdata", kStrayWord, "a third word", "{OUT}/out {IN}/folder foo", "foo", "unexpected argument"},
    {"mkdata", kReadOnly, "an output in a read-only folder", "{RO}/out", "{RO}", "cannot"},
    {"mkdata", kUnderAFile, "an output under a file", "{FILE}/out", "{FILE}", "Not a directory"},
    {"mkdata", kFullDisk, "an output onto a full file system", "{FULL}/out", "{FULL}/out", "cannot write"},
    {"mkdata", kDeviceNode, "a device node for the output folder", "{NODE}", "{NODE}", "Not a directory"},
    {"mkdata", kLongName, "an output of a 5,000-character name", "{OUT}/{LONG}", "{LONG}", "too long"},
    {"mkdata", kNotUtf8, "a source of a Latin-1 name", "{OUT}/out {IN}/{LATIN}", "{IN}/{LATIN}", "does not exist"},
    {"mkdata", kEscapeCodes, "a source named with escape codes", "{OUT}/out {IN}/{ESC}", "{IN}/{ESC}",
     "does not exist"},
    {"mkdata", kHelp, "--help", "--help", "", ""},
    {"mkdata", kDamagedList, "a source whose unit list is empty", "{OUT}/out {IN}/source",
     "{IN}/source/lists/ユニットリスト.txt", "no entry"},
    {"mkdata", kFullOutput, "--help onto a full device", "--help", "standard output", "No space left"},
    {"mkdata", kHugeFile, "a source whose unit list is 3 GB", "{OUT}/out {IN}/huge-source",
     "{IN}/huge-source/lists/ユニットリスト.txt", "more than"},
    {"mkdata", kLongName, "a source of a 5,000-character name", "{OUT}/out {IN}/{LONG}", "{LONG}", "too long"},

    // maptool [-f GAME_FOLDER] MISSION_INDEX | -m MAP_FILE
    {"maptool", kMissing, "a game folder that is not there", "-f {IN}/none 0", "{IN}/none", "does not exist"},
    {"maptool", kMissing, "a map file that is not there", "-f {GAME} -m Data/Mission/None.dat", "Data/Mission/None.dat",
     "no map data file"},
    {"maptool", kFolderForFile, "a folder for a map file", "-f {GAME} -m Data/Map", "Data/Map", "no map data file"},
    {"maptool", kFileForFolder, "a file for the game folder", "-f {IN}/notes.txt 0", "{IN}/notes.txt", "not a folder"},
    {"maptool", kEmpty, "an empty map file", "-f {IN}/game -m Data/Mission/Empty.dat", "Data/Mission/Empty.dat",
     "does not load"},
    {"maptool", kRandomBytes, "a map file of random bytes", "-f {IN}/game -m Data/Mission/Random.dat",
     "Data/Mission/Random.dat", "does not load"},
    {"maptool", kCutInHalf, "a map file cut in half", "-f {IN}/game -m Data/Mission/Cut.dat", "Data/Mission/Cut.dat",
     "does not load"},
    {"maptool", kWrongKind, "a mission file for a map file", "-f {GAME} -m Data/Mission/Mission01.dat",
     "Data/Mission/Mission01.dat", "does not load"},
    {"maptool", kHuge, "a mission index past the list", "-f {GAME} 99999999999", "99999999999", "mission index"},
    {"maptool", kNegative, "a negative mission index", "-f {GAME} -5", "-5", "mission index"},
    {"maptool", kNotANumber, "a mission index that is no number", "-f {GAME} abc", "abc", "mission index"},
    {"maptool", kUnknownOption, "an unknown option", "-x 0", "-x", "unknown option"},
    {"maptool", kNoValue, "-f without its folder", "-f", "-f", "needs a value"},
    {"maptool", kStrayWord, "a second index", "-f {GAME} 0 1", "1", "unexpected argument"},
    {"maptool", kLongName, "a game folder of a 5,000-character name", "-f {IN}/{LONG} 0", "{LONG}", "too long"},
    {"maptool", kNotUtf8, "a map file of a Latin-1 name", "-f {GAME} -m Data/{LATIN}.dat", "Data/{LATIN}.dat",
     "no map data file"},
    {"maptool", kEscapeCodes, "a game folder named with escape codes", "-f {IN}/{ESC} 0", "{IN}/{ESC}",
     "does not exist"},
    {"maptool", kHelp, "--help", "--help", "", ""},
    {"maptool", kDamagedList, "a game folder whose lists are damaged", "-f {DAMAGED} 0", "{DAMAGED}",
     "does not load"},
    {"maptool", kFullOutput, "the report onto a full device", "-f {GAME} 0", "standard output", "No space left"},
    {"maptool", kHugeFile, "a map file of 3 GB", "-f {IN}/game -m Data/Mission/Huge.dat", "Data/Mission/Huge.dat",
     "does not load"},
    {"maptool", kLongName, "a map file of a 300-character name", "-f {GAME} -m Data/Mission/{LONG300}",
     "{LONG300}", "too long"},
    {"maptool", kEscapeCodes, "a map file named with escape codes", "-f {GAME} -m Data/{ESC}.dat", "Data/{ESC}.dat",
     "no map data file"},

    // unittool GAME_FOLDER MAP_FOLDER DESCRIPTION [FRAMES]
    {"unittool", kMissing, "a game folder that is not there", "{IN}/none Data/Map/Field01 {IN}/units.txt",
     "{IN}/none", "does not exist"},
    {"unittool", kMissing, "a map folder that is not there", "{GAME} Data/Map/None {IN}/units.txt", "Data/Map/None",
     "no terrain"},
    {"unittool", kMissing, "a description that is not there", "{GAME} Data/Map/Field01 {IN}/none.txt",
     "{IN}/none.txt", "no such file"},
    {"unittool", kFolderForFile, "a folder for the description", "{GAME} Data/Map/Field01 {IN}/folder",
     "{IN}/folder", "is a folder"},
    {"unittool", kFileForFolder, "a file for the game folder", "{IN}/notes.txt Data/Map/Field01 {IN}/units.txt",
     "{IN}/notes.txt", "not a folder"},
    {"unittool", kRandomBytes, "a description of random bytes", "{GAME} Data/Map/Field01 {IN}/random.bin",
     "{IN}/random.bin", "line 1"},
    {"unittool", kCutInHalf, "a description cut in half", "{GAME} Data/Map/Field01 {IN}/cut-units.txt",
     "{IN}/cut-units.txt", "line 2"},
    {"unittool", kWrongKind, "a unit list for the description", "{GAME} Data/Map/Field01 {IN}/unit.dat",
     "{IN}/unit.dat", "line 1"},
    {"unittool", kHuge, "a unit at x=1e30", "{GAME} Data/Map/Field01 {IN}/far-units.txt", "unit Eye",
     "off the map"},
    {"unittool", kHuge, "more frames than it runs", "{GAME} Data/Map/Field01 {IN}/units.txt 99999999999",
     "99999999999", "frame count"},
    {"unittool", kNegative, "negative frames", "{GAME} Data/Map/Field01 {IN}/units.txt -5", "-5", "frame count"},
    {"unittool", kNotANumber, "frames that are no number", "{GAME} Data/Map/Field01 {IN}/units.txt abc", "abc",
     "frame count"},
    {"unittool", kUnknownOption, "an unknown option", "--frob", "--frob", "unknown option"},
    {"unittool", kNoValue, "no description", "{GAME} Data/Map/Field01", "DESCRIPTION", "needed"},
    {"unittool", kStrayWord, "a fifth word", "{GAME} Data/Map/Field01 {IN}/units.txt 1 foo", "foo",
     "unexpected argument"},
    {"unittool", kLongName, "a description of a 5,000-character name", "{GAME} Data/Map/Field01 {IN}/{LONG}",
     "{LONG}", "too long"},
    {"unittool", kLongName, "a map folder of a 5,000-character name", "{GAME} Data/Map/{LONG} {IN}/units.txt",
     "Data/Map/{LONG}", "too long"},
    {"unittool", kNotUtf8, "a game folder of a Latin-1 name", "{IN}/{LATIN} Data/Map/Field01 {IN}/units.txt",
     "{IN}/{LATIN}", "does not exist"},
    {"unittool", kEscapeCodes, "a description holding escape codes", "{GAME} Data/Map/Field01 {IN}/escapes.txt",
     "{IN}/escapes.txt", "line 1"},
    {"unittool", kHelp, "--help", "--help", "", ""},
    {"unittool", kEmpty, "an empty description", "{GAME} Data/Map/Field01 {IN}/empty.dat", "{IN}/empty.dat",
     "places no unit"},
    {"unittool", kDamagedList, "a game folder whose lists are damaged", "{DAMAGED} Data/Map/Field01 {IN}/units.txt",
     "{DAMAGED}", "did not all load"},
    {"unittool", kFullOutput, "the report onto a full device", "{GAME} Data/Map/Field01 {IN}/units.txt",
     "standard output", "No space left"},
    {"unittool", kHugeFile, "a description of 3 GB", "{GAME} Data/Map/Field01 {IN}/huge.txt", "{IN}/huge.txt",
     "more than"},
    {"unittool", kEscapeCodes, "a map folder named with escape codes", "{GAME} Data/Map/{ESC} {IN}/units.txt",
     "Data/Map/{ESC}", "no terrain"},

    // listtool compile KIND TEXT OUT.dat | dump KIND FILE
    {"listtool", kMissing, "a list that is not there", "dump unit {IN}/none.dat", "{IN}/none.dat", "no such file"},
    {"listtool", kFolderForFile, "a folder for a list", "dump unit {IN}/folder", "{IN}/folder", "is a folder"},
    {"listtool", kEmpty, "an empty list", "dump unit {IN}/empty.dat", "{IN}/empty.dat", "does not load"},
    {"listtool", kRandomBytes, "a unit list of random bytes", "dump unit {IN}/random.bin", "{IN}/random.bin",
     "does not load"},
    {"listtool", kRandomBytes, "a map object list of random bytes", "dump mapobject {IN}/random.bin",
     "{IN}/random.bin", "not a map object list"},
    {"listtool", kCutInHalf, "a unit list cut in half", "dump unit {IN}/cut-unit.dat", "{IN}/cut-unit.dat",
     "does not load"},
    {"listtool", kWrongKind, "a unit list dumped as a weapon list", "dump weapon {IN}/unit.dat", "{IN}/unit.dat",
     "does not load"},
    {"listtool", kUnknownOption, "an unknown option", "--frob", "--frob", "unknown option"},
    {"listtool", kNoValue, "compile without its files", "compile unit", "compile", "KIND TEXT OUT.dat"},
    {"listtool", kStrayWord, "an unknown command", "frob unit x", "frob", "unknown command"},
    {"listtool", kReadOnly, "compile into a read-only folder", "compile unit {IN}/units-cp932.txt {RO}/u.dat",
     "{RO}/u.dat", "cannot write"},
    {"listtool", kUnderAFile, "compile under a file", "compile unit {IN}/units-cp932.txt {FILE}/u.dat",
     "{FILE}/u.dat", "cannot write"},
    {"listtool", kFullDisk, "compile onto a full file system", "compile unit {IN}/units-cp932.txt {FULL}/u.dat",
     "{FULL}/u.dat", "cannot write"},
    {"listtool", kDeviceNode, "compile onto a device node", "compile unit {IN}/units-cp932.txt {NODE}", "{NODE}",
     "cannot write"},
    {"listtool", kLongName, "compile to a 5,000-character name", "compile unit {IN}/units-cp932.txt {OUT}/{LONG}",
     "{LONG}", "too long"},
    {"listtool", kNotUtf8, "a list of a Latin-1 name", "dump unit {IN}/{LATIN}", "{IN}/{LATIN}", "no such file"},
    {"listtool", kEscapeCodes, "a text holding escape codes", "compile unit {IN}/escapes.txt {OUT}/u.dat",
     "{IN}/escapes.txt", "no entry"},
    {"listtool", kHelp, "--help", "--help", "", ""},
    {"listtool", kWrongKind, "a unit list dumped as a mission list", "dump mission {IN}/unit.dat", "{IN}/unit.dat",
     "not a mission list"},
    {"listtool", kWrongKind, "a unit list dumped as a smoke list", "dump smoke {IN}/unit.dat", "{IN}/unit.dat",
     "not a smoke list"},
    {"listtool", kNegative, "an equippable-unit count of -5", "compile weapon {IN}/weapons-negative.txt {OUT}/w.dat",
     "{IN}/weapons-negative.txt", "does not load"},
    {"listtool", kHuge, "a durability past 32 bits", "compile unit {IN}/units-huge.txt {OUT}/u.dat",
     "{IN}/units-huge.txt", "does not load"},
    {"listtool", kFullOutput, "a dump onto a full device", "dump unit {IN}/unit.dat", "standard output",
     "No space left"},
    {"listtool", kHugeFile, "a list of 3 GB", "dump unit {IN}/huge.dat", "{IN}/huge.dat", "not a unit list"},
    {"listtool", kHugeFile, "a text of 3 GB", "compile unit {IN}/huge.txt {OUT}/u.dat", "{IN}/huge.txt",
     "does not load"},
    {"listtool", kEscapeCodes, "compile into a folder named with escape codes",
     "compile unit {IN}/units-cp932.txt {OUT}/{ESC}/u.dat", "{OUT}/{ESC}/u.dat", "does not exist"},

    // packtool list PACK | extract PACK NAME OUT | create PACK FILE...
    {"packtool", kMissing, "a pack that is not there", "list {IN}/none.dat", "{IN}/none.dat", "no such file"},
    {"packtool", kFolderForFile, "a folder for a pack", "list {IN}/folder", "{IN}/folder", "is a folder"},
    {"packtool", kEmpty, "an empty pack", "list {IN}/empty.dat", "{IN}/empty.dat", "pack"},
    {"packtool", kRandomBytes, "a pack of random bytes", "list {IN}/random.bin", "{IN}/random.bin", "pack"},
    {"packtool", kCutInHalf, "a pack cut in half", "list {IN}/cut-pack.dat", "{IN}/cut-pack.dat", "cut short"},
    {"packtool", kWrongKind, "two files of one name", "create {OUT}/p.dat {IN}/notes.txt {IN}/notes.txt",
     "notes.txt", "two files of one name"},
    {"packtool", kUnknownOption, "an unknown option", "--frob", "--frob", "unknown option"},
    {"packtool", kNoValue, "extract without its output", "extract {IN}/pack.dat a.txt", "extract", "PACK NAME OUT"},
    {"packtool", kStrayWord, "an unknown command", "frob x", "frob", "unknown command"},
    {"packtool", kReadOnly, "extract into a read-only folder", "extract {IN}/pack.dat a.txt {RO}/a.txt",
     "{RO}/a.txt", "cannot write"},
    {"packtool", kUnderAFile, "create under a file", "create {FILE}/p.dat {IN}/notes.txt", "{FILE}/p.dat",
     "cannot write"},
    {"packtool", kFullDisk, "extract onto a full file system", "extract {IN}/pack.dat a.txt {FULL}/a.txt",
     "{FULL}/a.txt", "cannot write"},
    {"packtool", kDeviceNode, "extract onto a device node", "extract {IN}/pack.dat a.txt {NODE}", "{NODE}",
     "cannot write"},
    {"packtool", kLongName, "a pack of a 5,000-character name", "list {IN}/{LONG}", "{LONG}", "too long"},
    {"packtool", kNotUtf8, "a pack of a Latin-1 name", "list {IN}/{LATIN}", "{IN}/{LATIN}", "no such file"},
    {"packtool", kEscapeCodes, "a pack named with escape codes", "list {IN}/{ESC}", "{IN}/{ESC}", "no such file"},
    {"packtool", kHelp, "--help", "--help", "", ""},
    {"packtool", kEmpty, "a pack of 16 zero bytes", "list {IN}/zeros.dat", "{IN}/zeros.dat", "holds no entry"},
    {"packtool", kRandomBytes, "a pack of random bytes is no pack", "list {IN}/random.bin", "{IN}/random.bin",
     "is no pack"},
    {"packtool", kFullOutput, "a listing onto a full device", "list {IN}/pack.dat", "standard output",
     "No space left"},
    {"packtool", kHugeFile, "a pack of 3 GB of zeros", "list {IN}/huge.dat", "{IN}/huge.dat", "holds no entry"},
    {"packtool", kNotUtf8, "extract into a folder of a Latin-1 name", "extract {IN}/pack.dat a.txt {OUT}/{LATIN}/a.txt",
     "{OUT}/{LATIN}/a.txt", "does not exist"},

    // renderdemo [--scene NAME] --shot FILE.bmp
    {"renderdemo", kMissing, "--shot into a folder that is not there", "--shot {OUT}/none/a.bmp", "{OUT}/none/a.bmp",
     "does not exist"},
    {"renderdemo", kFolderForFile, "--shot onto a folder", "--shot {RO}", "{RO}", "is a folder"},
    {"renderdemo", kEmpty, "--shot ''", "--shot {EMPTY}", "", "names no file"},
    {"renderdemo", kWrongKind, "an unknown scene", "--scene bogus --shot {OUT}/a.bmp", "bogus", "unknown scene"},
    {"renderdemo", kUnknownOption, "an unknown option", "--frob", "--frob", "unknown option"},
    {"renderdemo", kNoValue, "--shot without its file", "--shot", "--shot", "value"},
    {"renderdemo", kStrayWord, "a stray word", "foo --shot {OUT}/a.bmp", "foo", "unexpected argument"},
    {"renderdemo", kReadOnly, "--shot into a read-only folder", "--shot {RO}/a.bmp", "{RO}/a.bmp", "cannot write"},
    {"renderdemo", kUnderAFile, "--shot under a file", "--shot {FILE}/a.bmp", "{FILE}/a.bmp", "cannot write"},
    // Without a display there is no picture to write.
    {"renderdemo", kFullDisk, "--shot onto a full file system", "--shot {FULL}/a.bmp", "{FULL}/a.bmp",
     "cannot write", kAtADesktopOnly},
    {"renderdemo", kDeviceNode, "--shot onto a device node", "--shot {NODE}", "{NODE}", "cannot write"},
    {"renderdemo", kLongName, "--shot to a 5,000-character name", "--shot {OUT}/{LONG}", "{LONG}", "too long"},
    {"renderdemo", kNotUtf8, "--shot into a folder of a Latin-1 name", "--shot {OUT}/{LATIN}/a.bmp",
     "{OUT}/{LATIN}/a.bmp", "does not exist"},
    {"renderdemo", kEscapeCodes, "--shot into a folder named with escape codes", "--shot {OUT}/{ESC}/a.bmp",
     "{OUT}/{ESC}/a.bmp", "does not exist"},
    {"renderdemo", kMissing, "no display to draw on", "--shot {OUT}/a.bmp", "OpenGL window", "no OpenGL window",
     kWithoutADisplayOnly},
    {"renderdemo", kHelp, "--help", "--help", "", ""},
    {"renderdemo", kFullOutput, "--help onto a full device", "--help", "standard output", "No space left"},

    // modelview FILE --shot OUT.bmp [--time T]
    {"modelview", kMissing, "a model that is not there", "{IN}/none.yxf --shot {OUT}/a.bmp", "{IN}/none.yxf",
     "no such file"},
    {"modelview", kFolderForFile, "a folder for a model", "{IN}/folder --shot {OUT}/a.bmp", "{IN}/folder",
     "is a folder"},
    {"modelview", kEmpty, "an empty model", "{IN}/empty.yxf --shot {OUT}/a.bmp", "{IN}/empty.yxf", "not be loaded"},
    {"modelview", kRandomBytes, "a model of random bytes", "{IN}/random.yxf --shot {OUT}/a.bmp", "{IN}/random.yxf",
     "not be loaded"},
    {"modelview", kCutInHalf, "a model cut in half", "{IN}/cut-model.yxf --shot {OUT}/a.bmp", "{IN}/cut-model.yxf",
     "not be loaded"},
    {"modelview", kWrongKind, "a picture for a model", "{IN}/picture.bmp --shot {OUT}/a.bmp", "{IN}/picture.bmp",
     "not a model file"},
    {"modelview", kHuge, "a time past any animation", "{IN}/model.yxf --shot {OUT}/a.bmp --time 1e300", "1e300",
     "not a time"},
    {"modelview", kNegative, "a negative time", "{IN}/model.yxf --shot {OUT}/a.bmp --time -5", "-5", "not a time"},
    {"modelview", kNotANumber, "a time that is no number", "{IN}/model.yxf --shot {OUT}/a.bmp --time abc", "abc",
     "not a time"},
    {"modelview", kUnknownOption, "an unknown option", "--frob", "--frob", "unknown option"},
    {"modelview", kNoValue, "--shot without its file", "{IN}/model.yxf --shot", "--shot", "no --shot"},
    {"modelview", kStrayWord, "a second model", "{IN}/model.yxf {IN}/model.yxf --shot {OUT}/a.bmp",
     "{IN}/model.yxf", "unexpected argument"},
    {"modelview", kReadOnly, "--shot into a read-only folder", "{IN}/model.yxf --shot {RO}/a.bmp", "{RO}/a.bmp",
     "cannot write"},
    {"modelview", kUnderAFile, "--shot under a file", "{IN}/model.yxf --shot {FILE}/a.bmp", "{FILE}/a.bmp",
     "cannot write"},
    {"modelview", kFullDisk, "--shot onto a full file system", "{IN}/model.yxf --shot {FULL}/a.bmp",
     "{FULL}/a.bmp", "cannot write"},
    {"modelview", kDeviceNode, "--shot onto a device node", "{IN}/model.yxf --shot {NODE}", "{NODE}",
     "cannot write"},
    {"modelview", kLongName, "a model of a 5,000-character name", "{IN}/{LONG}.yxf --shot {OUT}/a.bmp", "{LONG}",
     "too long"},
    {"modelview", kNotUtf8, "a model of a Latin-1 name", "{IN}/{LATIN}.yxf --shot {OUT}/a.bmp", "{IN}/{LATIN}.yxf",
     "no such file"},
    {"modelview", kEscapeCodes, "a model named with escape codes", "{IN}/{ESC}.yxf --shot {OUT}/a.bmp",
     "{IN}/{ESC}.yxf", "no such file"},
    {"modelview", kHelp, "--help", "--help", "", ""},
    {"modelview", kFullOutput, "--help onto a full device", "--help", "standard output", "No space left"},
    {"modelview", kHugeFile, "a model of 3 GB", "{IN}/huge.yxf --shot {OUT}/a.bmp", "{IN}/huge.yxf", "more than"},
    {"modelview", kEscapeCodes, "--shot into a folder named with escape codes",
     "{IN}/model.yxf --shot {OUT}/{ESC}/a.bmp", "{OUT}/{ESC}/a.bmp", "does not exist"},

    // sounddemo FILE
    {"sounddemo", kMissing, "a sound that is not there", "{IN}/none.wav", "{IN}/none.wav", "no such file"},
    {"sounddemo", kFolderForFile, "a folder for a sound", "{IN}/folder", "{IN}/folder", "is a folder"},
    {"sounddemo", kEmpty, "an empty sound", "{IN}/empty.wav", "{IN}/empty.wav", "not a sound file"},
    {"sounddemo", kRandomBytes, "a sound of random bytes", "{IN}/random.bin", "{IN}/random.bin", "not a sound file"},
    {"sounddemo", kCutInHalf, "a sound cut in half", "{IN}/cut.wav", "{IN}/cut.wav", "cut short"},
    {"sounddemo", kWrongKind, "a picture for a sound", "{IN}/picture.bmp", "{IN}/picture.bmp", "not a sound file"},
    {"sounddemo", kUnknownOption, "an unknown option", "--frob", "--frob", "unknown option"},
    {"sounddemo", kNoValue, "no argument", "", "FILE", "no"},
    {"sounddemo", kStrayWord, "a second sound", "{IN}/cut.wav foo", "foo", "unexpected argument"},
    {"sounddemo", kLongName, "a sound of a 5,000-character name", "{IN}/{LONG}", "{LONG}", "too long"},
    {"sounddemo", kNotUtf8, "a sound of a Latin-1 name", "{IN}/{LATIN}", "{IN}/{LATIN}", "no such file"},
    {"sounddemo", kEscapeCodes, "a sound named with escape codes", "{IN}/{ESC}", "{IN}/{ESC}", "no such file"},
    {"sounddemo", kHelp, "--help", "--help", "", ""},
    {"sounddemo", kFullOutput, "--help onto a full device", "--help", "standard output", "No space left"},
    {"sounddemo", kHugeFile, "a sound of 3 GB", "{IN}/huge.wav", "{IN}/huge.wav", "not a sound file"},

    // launcher [--log], alone in a folder without the installer. At a desktop it still looks for
    // the installer's window, in case it shows up all the same: it ends 33 seconds after its start.
    {"launcher", kMissing, "no installer beside it", "", "gm6setup2", "could not", kWithoutADisplayOnly},
    // A dash word is no option: it is named and left aside as any other word.
    {"launcher", kUnknownOption, "a dash word", "--frob", "--frob", "ignoring the argument", kWithoutADisplayOnly},
    // A stray word is named and left aside; the launcher runs on (here: no installer).
    {"launcher", kStrayWord, "a stray word", "foo", "foo", "ignoring the argument", kWithoutADisplayOnly},
    {"launcher", kHelp, "--help", "--help", "", ""},
    {"launcher", kFullOutput, "--help onto a full device", "--help", "standard output", "No space left"},

    // net_soak --seconds N ...
    {"net_soak", kHuge, "--seconds past a day", "--seconds 99999999999", "99999999999", "seconds"},
    {"net_soak", kNegative, "negative seconds", "--seconds -5", "-5", "seconds"},
    {"net_soak", kNotANumber, "seconds that are no number", "--seconds abc", "abc", "seconds"},
    {"net_soak", kUnknownOption, "an unknown option", "--frob 1", "--frob", "unknown option"},
    {"net_soak", kNoValue, "--seconds without its count", "--seconds", "--seconds", "needs a value"},
    {"net_soak", kStrayWord, "a stray word", "foo", "foo", "unexpected argument"},
    {"net_soak", kHelp, "--help", "--help", "", ""},
    {"net_soak", kFullOutput, "--help onto a full device", "--help", "standard output", "No space left"},

    // bare_window
    {"bare_window", kUnknownOption, "an unknown option", "--frob", "--frob", "unknown option"},
    {"bare_window", kStrayWord, "a stray word", "foo", "foo", "unexpected argument"},
    {"bare_window", kHelp, "--help", "--help", "", ""},
    {"bare_window", kFullOutput, "--help onto a full device", "--help", "standard output", "No space left"},
    {"bare_window", kNoDisplay, "no display to show the window on", "", "DISPLAY is not set", "no screen",
     kWithoutADisplayOnly},
};

const std::map<std::string, std::string> kPrograms = {
    {"glenmarrow", GAME_EXE},         {"battlerun", BATTLERUN_EXE}, {"mkdata", MKDATA_EXE},
    {"maptool", MAPTOOL_EXE},         {"unittool", UNITTOOL_EXE},   {"listtool", LISTTOOL_EXE},
    {"packtool", PACKTOOL_EXE},       {"renderdemo", RENDERDEMO_EXE}, {"modelview", MODELVIEW_EXE},
    {"sounddemo", SOUNDDEMO_EXE},     {"launcher", LAUNCHER_EXE},   {"net_soak", NET_SOAK_EXE},
    {"bare_window", BARE_WINDOW_EXE},
};

const std::string kLongText(5000, 'n');
const std::string kLatinName = "\xE9t\xE9";
const std::string kEscapeName = "\x1B[31mred\x1B[0m";

bool NeedsRoot(Kind kind) { return kind == kFullDisk || kind == kDeviceNode; }

// The marks of a row's arguments; names[] as the lines show them.
std::string Expanded(std::string text, const fs::path& in, const fs::path& out, bool shown) {
    text = Replaced(text, "{IN}", in.string());
    text = Replaced(text, "{OUT}", out.string());
    for (const char* name : {"RO", "FILE", "FULL", "NODE"})
        text = Replaced(text, std::string("{") + name + "}", (out / name).string());
    text = Replaced(text, "{GAME}", GM_SAMPLE_GAME_DIR);
    text = Replaced(text, "{DAMAGED}", (out.parent_path() / "damaged-game").string());
    text = Replaced(text, "{LONG300}", shown ? kLongText.substr(0, 60) : kLongText.substr(0, 300));
    text = Replaced(text, "{LONG}", shown ? kLongText.substr(0, 60) : kLongText);
    text = Replaced(text, "{LATIN}", shown ? "\\xE9t\\xE9" : kLatinName);
    text = Replaced(text, "{ESC}", shown ? "\\x1B[31mred\\x1B[0m" : kEscapeName);
    return Replaced(text, "{EMPTY}", "");
}

std::string Quoted(const std::string& word) { return "'" + Replaced(word, "'", "'\\''") + "'"; }

// The arguments as shell words.
std::string ShellArguments(const Row& row, const fs::path& in, const fs::path& out) {
    std::istringstream words(row.arguments);
    std::string line;
    for (std::string word; words >> word;) line += " " + Quoted(Expanded(word, in, out, false));
    return line;
}

// pseudo-random bytes, escape codes and control characters among them.
std::string RandomBytes() {
    std::string bytes;
    uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += char(state >> 24);
    }
    return bytes + "\x1B[2J\x07\r";
}

// A game folder of its own: the sample game's Data, its unit and mission lists replaced by
// random bytes (the rest linked to the sample's files).
void WriteDamagedGame(const fs::path& game) {
    const fs::path sample = fs::path(GM_SAMPLE_GAME_DIR) / "Data";
    const fs::path data = game / "Data";
    fs::create_directories(data);
    for (const fs::directory_entry& entry : fs::directory_iterator(sample)) {
        const std::string name = entry.path().filename().string();
        if (name != "Unit" && name != "Mission") {
            fs::create_directory_symlink(entry.path(), data / name);
            continue;
        }
        fs::create_directories(data / name);
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path()))
            fs::create_symlink(file.path(), data / name / file.path().filename());
    }
    for (const char* list : {"Unit/ユニットリスト.dat", "Mission/ミッションリスト.dat"}) {
        fs::remove(data / list);
        std::ofstream(data / list, std::ios::binary) << RandomBytes();
    }
}

// The inputs every row reads; nothing may change them.
void WriteInputs(const CTempFolder& temp, const fs::path& in) {
    const fs::path game = GM_SAMPLE_GAME_DIR;
    fs::create_directories(in / "folder");
    const std::string random = RandomBytes();
    const std::string units = CTempFolder::Read(game / "Data/Unit/ユニットリスト.dat");
    const std::string model = CTempFolder::Read(game / "Data/Unit/Aa_Zwilling.yxf");
    const std::string sound = CTempFolder::Read(game / "Data/SOUND/44K/Whiz6.wav");
    const std::string map = CTempFolder::Read(game / "Data/Mission/Map01.dat");
    ASSERT_FALSE(units.empty() || model.empty() || sound.empty() || map.empty());
    const auto write = [&](const std::string& name, const std::string& bytes) {
        temp.Write(fs::relative(in / name, temp.Path()), bytes);
    };
    for (const char* name : {"empty.dat", "empty.yxf", "empty.wav", "game/Data/Mission/Empty.dat"}) write(name, "");
    write("random.bin", random);
    write("random.yxf", random);
    write("game/Data/Mission/Random.dat", random);
    write("notes.txt", "these are notes\n");
    write("unit.dat", units);
    write("cut-unit.dat", units.substr(0, units.size() / 2));
    write("model.yxf", model);
    write("cut-model.yxf", model.substr(0, model.size() / 2));
    write("cut.wav", sound.substr(0, sound.size() / 2));
    write("game/Data/Mission/Cut.dat", map.substr(0, map.size() / 2));
    write("picture.bmp", CTempFolder::Read(game / "Data/Map/Field01/Map_Top.bmp"));
    write("cut-script.txt", std::string("wait screen = 15\nclick 602 100\n").substr(0, 19));
    write("cut-input.txt", std::string("0-599     forward\n600-719   forward fire\n").substr(0, 32));
    write("units.txt", "unit Eye x=500 z=500 sensor=300 squad=1\n");
    write("cut-units.txt", std::string("unit Eye x=500 z=500 sensor=300 squad=1\nkill Eye 3\n").substr(0, 47));
    write("far-units.txt", "unit Eye x=1e30 z=500 sensor=300 squad=1\nunit Far x=500 z=600 squad=2\n");
    write("units-cp932.txt", platform::Utf8ToCp932(CTempFolder::Read(fs::path(GM_SOURCE_DIR) / "data/lists/ユニットリスト.txt")));
    write("plan.txt", "wait 1\n");
    write("long-line.txt", "frob " + std::string(300000, 'x') + "\n");
    write("escapes.txt", "frob \x1B]0;owned\x07\x1B[2J\x1B[31mred\n");
    // Sparse files of 3 GB of zeros, and 16 zero bytes for a pack.
    for (const char* name : {"huge.txt", "huge.dat", "huge.wav", "huge.yxf", "game/Data/Mission/Huge.dat"}) {
        write(name, "");
        fs::resize_file(in / name, uintmax_t(3) << 30);
    }
    write("zeros.dat", std::string(16, '\0'));
    // Comment lines of 64 bytes: 1 MiB of them; a sparse file a byte over 64 MiB.
    std::string comments;
    while (comments.size() < (size_t(1) << 20)) comments += "#" + std::string(62, 'x') + "\n";
    write("1mib.txt", comments);
    write("over-64mib.txt", "");
    fs::resize_file(in / "over-64mib.txt", (uintmax_t(64) << 20) + 1);
    // A weapon list whose weapons name -5 equippable units, and a unit list with a durability
    // past 32 bits.
    const std::string weaponText = CTempFolder::Read(game / "Data/Weapon/武器リスト.txt");
    const std::string equippable = platform::Utf8ToCp932("装備可能ユニット\n総数 : 5");
    ASSERT_NE(weaponText.find(equippable), std::string::npos);
    write("weapons-negative.txt", Replaced(weaponText, equippable, platform::Utf8ToCp932("装備可能ユニット\n総数 : -5")));
    const std::string unitText = CTempFolder::Read(in / "units-cp932.txt");
    const std::string durability = platform::Utf8ToCp932("耐久値 : 1200");
    ASSERT_NE(unitText.find(durability), std::string::npos);
    write("units-huge.txt", Replaced(unitText, durability, platform::Utf8ToCp932("耐久値 : 99999999999")));
    // The repository's list sources, the unit list empty.
    fs::create_directories(in / "source");
    fs::copy(fs::path(GM_SOURCE_DIR) / "data/lists", in / "source/lists", fs::copy_options::recursive);
    write("source/lists/ユニットリスト.txt", "");
    fs::create_directories(in / "huge-source");
    fs::copy(fs::path(GM_SOURCE_DIR) / "data/lists", in / "huge-source/lists", fs::copy_options::recursive);
    fs::resize_file(in / "huge-source/lists/ユニットリスト.txt", uintmax_t(3) << 30);
    fs::create_directories(in / "game-copy");
    fs::copy_file(GAME_EXE, in / "game-copy/glenmarrow");
    fs::create_directory_symlink(game / "Data", in / "game-copy/Data");
    fs::create_directories(in / "alone");
    fs::copy_file(LAUNCHER_EXE, in / "alone/launcher");
    // A pack of three entries made by packtool, and the same cut in half.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) write(name, std::string(300, name[0]) + "\n");
    const ToolRun made = RunToolCommand("cd " + Quoted(in.string()) + " && ASAN_OPTIONS=detect_leaks=0 " +
                                        Quoted(PACKTOOL_EXE) + " create pack.dat a.txt b.txt c.txt");
    ASSERT_EQ(made.status, 0);
    const std::string pack = CTempFolder::Read(in / "pack.dat");
    write("cut-pack.dat", pack.substr(0, pack.size() / 2));
}


// The seconds a row may take before it is taken for a hang: a few in the optimised build, up to
// thirty in the sanitized one on a busy machine; a row that builds a battle first (a second in
// the optimised build), up to ninety.
constexpr int kSeconds = 30;
constexpr int kBattleSeconds = 90;

// Whether the output holds only UTF-8 characters, no control byte but line feed and tab.
bool Printable(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            if ((lead < 0x20 && lead != '\n' && lead != '\t') || lead == 0x7F) return false;
            ++at;
            continue;
        }
        const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
        }
        if (lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) return false;  // C1 controls
        at += length;
    }
    return true;
}

// The output as a failure shows it: control bytes as \xNN, and not too long.
std::string Visible(const std::string& text) {
    std::string shown;
    for (const char c : text.substr(0, 2000)) {
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b >= 0x20 && b != 0x7F) || c == '\n') shown += c;
        else shown += "\\x" + std::string(1, "0123456789ABCDEF"[b >> 4]) + "0123456789ABCDEF"[b & 15];
    }
    return shown;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every file and folder below the folder: its name, type, size and time of change.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0) continue;
        entries.insert(fs::relative(it->path(), folder).string() + " mode " + std::to_string(st.st_mode & S_IFMT) +
                       " size " + std::to_string(st.st_size) + " changed " + std::to_string(st.st_mtim.tv_sec) + "." +
                       std::to_string(st.st_mtim.tv_nsec));
    }
    return entries;
}

struct RowRun {
    int status = -1;
    std::string output;
    bool skipped = false;     // the place for its output could not be made here
    std::string fullAfter;    // what the full file system holds after the run
};

// The program's path and the environment it runs in.
std::string Command(const Row& row, const fs::path& in, const fs::path& out) {
    const std::string program = row.program;
    // The game beside a Data of its own: without one it would say so before anything else.
    if (program == "glenmarrow" && row.kind == kNoDisplay) return Quoted((in / "game-copy/glenmarrow").string());
    if (program == "launcher")
        return "HOME=" + Quoted(out.string()) + " XDG_CONFIG_HOME= " + Quoted((in / "alone/launcher").string());
    return Quoted(kPrograms.at(program));
}

// Runs the row in a folder of its own (root: its output folder {OUT} with {RO}, {FILE}, {FULL}
// and {NODE} in it; {RO} read-only and {FULL} full where the row asks for them).
RowRun RunRow(const Row& row, const fs::path& in, const fs::path& root, bool desktop) {
    const fs::path out = root / "out";
    const bool asRoot = geteuid() == 0;
    fs::create_directories(out / "RO");
    fs::create_directories(out / "FULL");
    std::ofstream(out / "FILE") << "a file\n";
    RowRun run;
    if (row.kind == kDeviceNode) {
        // The null device's numbers: what a tool writes into it goes nowhere.
        if (!asRoot || mknod((out / "NODE").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            run.skipped = true;
            return run;
        }
    }
    if (row.kind == kFullDisk && !asRoot) {
        run.skipped = true;
        return run;
    }
    std::string script = "cd " + Quoted(out.string()) + " || exit 97\n";
    const std::string ro = Quoted((out / "RO").string()), full = Quoted((out / "FULL").string());
    if (row.kind == kReadOnly && asRoot)
        script += "mount --bind " + ro + " " + ro + " && mount -o remount,bind,ro " + ro + " " + ro + " || exit 99\n";
    if (row.kind == kFullDisk)
        script += "mount -t tmpfs -o size=64k gm-full " + full + " || exit 99\ncat /dev/zero >" + full +
                  "/filler 2>/dev/null\n";
    if (row.kind == kDamagedList) WriteDamagedGame(root / "damaged-game");
    const int seconds = row.buildsTheBattle ? kBattleSeconds : kSeconds;
    script += "timeout -k 2 " + std::to_string(seconds) + " env -u GM_HEADLESS -u SDL_VIDEODRIVER " +
              (desktop ? "" : "-u DISPLAY -u WAYLAND_DISPLAY ") +
              "ASAN_OPTIONS=detect_leaks=0:intercept_tls_get_addr=0 ALSOFT_DRIVERS=null " + Command(row, in, out) +
              ShellArguments(row, in, out) +
              (row.kind == kFullOutput ? " >/dev/full 2>" + Quoted((root / "output").string())
                                       : " >" + Quoted((root / "output").string()) + " 2>&1") +
              " </dev/null\n";
    script += "status=$?\n";
    if (row.kind == kFullDisk) script += "ls -A " + full + " >" + Quoted((root / "full-after").string()) + "\n";
    script += "exit $status\n";
    std::ofstream(root / "row.sh") << script;
    const std::set<std::string> before = Listing(out);
    if (row.kind == kReadOnly && !asRoot) fs::permissions(out / "RO", fs::perms::owner_read | fs::perms::owner_exec);
    const bool mounts = asRoot && (row.kind == kReadOnly || row.kind == kFullDisk);
    const ToolRun shell = RunToolCommand((mounts ? "unshare -m sh " : "sh ") + Quoted((root / "row.sh").string()));
    fs::permissions(out / "RO", fs::perms::owner_all);
    if (shell.status == 99) {
        run.skipped = true;
        return run;
    }
    run.status = shell.status;
    run.output = CTempFolder::Read(root / "output");
    run.fullAfter = CTempFolder::Read(root / "full-after");
    EXPECT_EQ(Listing(out), before) << "a file was left behind or changed";
    if (row.kind == kDeviceNode) {
        struct stat st {};
        EXPECT_TRUE(lstat((out / "NODE").c_str(), &st) == 0 && S_ISCHR(st.st_mode)) << "the node is no device now";
    }
    return run;
}

// What a row must show.
void CheckRun(const Row& row, const RowRun& run, const std::set<std::string>& usage, const fs::path& in,
              const fs::path& out) {
    const std::string program = row.program;
    // timeout's status: 124 once it ended the row, 137 once it had to kill it.
    ASSERT_TRUE(run.status != 124 && run.status != 137)
        << "it did not end within " << (row.buildsTheBattle ? kBattleSeconds : kSeconds) << " s: " << Visible(run.output);
    EXPECT_TRUE(Printable(run.output)) << "raw bytes or escape codes: " << Visible(run.output);
    const std::vector<std::string> lines = Lines(run.output);
    if (row.kind == kHelp) {
        EXPECT_EQ(run.status, 0) << Visible(run.output);
        EXPECT_EQ(run.output.rfind("usage: " + program, 0), 0u) << Visible(run.output);
        return;
    }
    EXPECT_TRUE(run.status == 1 || run.status == 2 || run.status == 77)
        << "status " << run.status << ": " << Visible(run.output);
    if (row.kind == kFullOutput) {
        EXPECT_EQ(run.status, 1) << Visible(run.output);
    }
    // What it says besides its usage and the progress the data loaders log as they go ("○..."
    // at a list's start and end, "  ＜...＞" for each part): at most a few lines, the program's
    // own first line among them (the loaders' lines about the failure may come first).
    std::vector<std::string> said;
    for (const std::string& line : lines) {
        const bool progress = line.rfind("○", 0) == 0 || line.rfind("  ＜", 0) == 0;
        if (usage.count(line) == 0 && !progress) said.push_back(line);
    }
    EXPECT_LE(said.size(), 4u) << "more than a few lines: " << Visible(run.output);
    const auto own = std::find_if(said.begin(), said.end(),
                                  [&](const std::string& line) { return line.rfind(program + ": ", 0) == 0; });
    ASSERT_NE(own, said.end()) << "no line of the program's own: " << Visible(run.output);
    const std::string& first = *own;
    EXPECT_NE(first.find(Expanded(row.names, in, out, true)), std::string::npos)
        << "the first line names not " << Visible(Expanded(row.names, in, out, true)) << ": " << Visible(first);
    EXPECT_NE(first.find(row.says), std::string::npos)
        << "the first line says not \"" << row.says << "\": " << Visible(first);
}

// The rows of a program: at a desktop or not, those whose output a test must make a place
// for (a read-only folder, a full file system, a device node) or the others.
struct Table {
    std::string program;
    bool desktop;
    bool outputs;
};

void PrintTo(const Table& table, std::ostream* out) {
    *out << table.program << (table.outputs ? ", outputs" : "") << (table.desktop ? ", at a desktop" : "");
}

std::string TableName(const testing::TestParamInfo<Table>& info) {
    return info.param.program + (info.param.outputs ? "_outputs" : "") +
           (info.param.desktop ? "_at_a_desktop" : "_without_a_display");
}

bool InTable(const Row& row, const Table& table) {
    const bool output = row.kind == kReadOnly || row.kind == kFullOutput || NeedsRoot(row.kind);
    const bool here = row.where == kBoth || (row.where == kAtADesktopOnly) == table.desktop;
    return row.program == table.program && output == table.outputs && here;
}

std::vector<Table> Tables() {
    std::vector<Table> tables;
    for (const auto& [program, exe] : kPrograms) {
        for (bool outputs : {false, true}) {
            for (bool desktop : {false, true}) {
                const Table table{program, desktop, outputs};
                for (const Row& row : kRows) {
                    if (InTable(row, table)) {
                        tables.push_back(table);
                        break;
                    }
                }
            }
        }
    }
    return tables;
}

class BadInputTable : public testing::TestWithParam<Table> {};

TEST_P(BadInputTable, EachRowIsRefusedInAFewLinesAndLeavesEverythingAsItWas) {
    const Table& table = GetParam();
    std::optional<DesktopDisplay> desktop;
    if (table.desktop) {
        desktop.emplace(nullptr);
        if (!desktop->Missing().empty()) GTEST_SKIP() << desktop->Missing();
        ASSERT_TRUE(desktop->Ready()) << "no virtual desktop";
    }
    CTempFolder temp;
    const fs::path in = temp.Path() / "in";
    WriteInputs(temp, in);
    const std::set<std::string> inputs = Listing(in);
    const ToolRun help = RunToolCommand("ASAN_OPTIONS=detect_leaks=0 " + Quoted(kPrograms.at(table.program)) +
                                        " --help");
    const std::vector<std::string> usageLines = Lines(help.output);
    const std::set<std::string> usage(usageLines.begin(), usageLines.end());
    std::vector<std::string> skipped;
    int number = 0;
    for (const Row& row : kRows) {
        if (!InTable(row, table)) continue;
        SCOPED_TRACE(table.program + ", " + row.what + ": " + Visible(row.arguments));
        const fs::path root = temp.Path() / std::to_string(++number);
        const RowRun run = RunRow(row, in, root, table.desktop);
        if (run.skipped) {
            skipped.push_back(row.what);
            continue;
        }
        CheckRun(row, run, usage, in, root / "out");
        if (row.kind == kFullDisk) {
            EXPECT_EQ(run.fullAfter, "filler\n") << "a file was left on the full file system";
        }
        EXPECT_EQ(Listing(in), inputs) << "an input changed";
    }
    if (!skipped.empty()) {
        std::string reason = "these rows need root and a mount namespace of their own:";
        for (const std::string& what : skipped) reason += " " + what + ";";
        GTEST_SKIP() << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, BadInputTable, testing::ValuesIn(Tables()), TableName);

// The ordinary inputs nearest the refusals still run: units on the map's very edges (a unit
// just past one is refused), a --kill of a member the battle has, a whole recording replayed,
// and names in UTF-8 beyond ASCII shown as they are.
TEST(BadInputTable, TheNearestOrdinaryInputsStillRun) {
    CTempFolder temp;
    temp.Write("edges.txt", "unit A x=0 z=0 squad=1\nunit B x=2048 z=2048 squad=2\n");
    temp.Write("past.txt", "unit A x=0 z=0 squad=1\nunit B x=2048.5 z=2048 squad=2\n");
    const std::string unittool = "ASAN_OPTIONS=detect_leaks=0 " + Quoted(UNITTOOL_EXE) + " " + Quoted(GM_SAMPLE_GAME_DIR) +
                                 " Data/Map/Field01 " + Quoted(temp.Path().string());
    ToolRun run = RunToolCommand("{ " + unittool + "/edges.txt 2>&1; }");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("1 B at (2048.0, "), std::string::npos) << run.output;
    run = RunToolCommand("{ " + unittool + "/past.txt 2>&1; }");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "unittool: unit B at x=2048.5 z=2048 lies off the map (x 0 to 2048, z 0 to 2048)\n");

    // A game folder of its own: battlerun records into its game folder's Replay.dat, which the
    // other runs of the sample game write at the same time.
    fs::create_directories(temp.Path() / "game");
    fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", temp.Path() / "game" / "Data", fs::copy_options::recursive);
    const std::string battlerun = "cd " + Quoted(temp.Path().string()) + " && ASAN_OPTIONS=detect_leaks=0 " +
                                  Quoted(BATTLERUN_EXE) + " --data game --steps 2";
    run = RunToolCommand(battlerun + " --kill 0:0@0 --record whole.dat");
    EXPECT_EQ(run.status, 0) << run.output;
    run = RunToolCommand(battlerun + " --replay whole.dat");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string whole = CTempFolder::Read(temp.Path() / "whole.dat");
    ASSERT_GT(whole.size(), 8u);
    temp.Write("short.dat", whole.substr(0, whole.size() - 1));
    run = RunToolCommand("{ " + battlerun + " --replay short.dat 2>&1; }");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "battlerun: the replay short.dat is missing, damaged or cut short; nothing is played\n");
    // The replay is refused before it replaces the game folder's own.
    EXPECT_EQ(CTempFolder::Read(temp.Path() / "game/Replay.dat"), whole);

    run = RunToolCommand("{ ASAN_OPTIONS=detect_leaks=0 " + Quoted(MAPTOOL_EXE) + " -f " +
                         Quoted((temp.Path() / "ゲーム").string()) + " 0 2>&1; }");
    EXPECT_EQ(run.output, "maptool: the game folder " + (temp.Path() / "ゲーム").string() + " does not exist\n");
}

// Names of any bytes are written and read as given (Latin-1, accents), and the values nearest
// the refused ones still run: a count of 0 steps, a durability of the largest 32-bit value.
TEST(BadInputTable, NamesOfAnyBytesAndTheValuesNearestTheRefusedOnesWork) {
    CTempFolder temp;
    const fs::path in = temp.Path() / "in";
    WriteInputs(temp, in);
    const std::string cd = "cd " + Quoted(in.string()) + " && ASAN_OPTIONS=detect_leaks=0 ";
    for (const std::string& name : {std::string("café.dat"), "pack" + kLatinName + ".dat"}) {
        fs::copy_file(in / "pack.dat", in / name);
        const ToolRun run = RunToolCommand("{ " + cd + Quoted(PACKTOOL_EXE) + " list " + Quoted(name) + " 2>&1; }");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("c.txt\t301\t"), std::string::npos) << Visible(run.output);
    }
    const std::string latinList = kLatinName + ".dat";
    ToolRun run = RunToolCommand("{ " + cd + Quoted(LISTTOOL_EXE) + " compile unit units-cp932.txt " +
                                 Quoted(latinList) + " 2>&1; }");
    EXPECT_EQ(run.status, 0) << Visible(run.output);
    fs::copy_file(in / latinList, in / "latin-copy.dat");
    run = RunToolCommand("{ " + cd + Quoted(LISTTOOL_EXE) + " dump unit latin-copy.dat 2>/dev/null; }");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("ガーディアン"), std::string::npos);
    run = RunToolCommand("{ " + cd + Quoted(MODELVIEW_EXE) + " model.yxf --shot " + Quoted(kLatinName + ".bmp") +
                         " 2>&1; }");
    if (run.status != 77) {
        EXPECT_EQ(run.status, 0) << Visible(run.output);
        EXPECT_GT(fs::file_size(in / (kLatinName + ".bmp")), 54u);
    }
    // A durability of 2147483647 is kept as it is; a count of 0 is a section of no record.
    const std::string unitText = CTempFolder::Read(in / "units-cp932.txt");
    temp.Write("in/units-largest.txt", Replaced(unitText, platform::Utf8ToCp932("耐久値 : 1200"),
                                                platform::Utf8ToCp932("耐久値 : 2147483647")));
    run = RunToolCommand("{ " + cd + Quoted(LISTTOOL_EXE) + " compile unit units-largest.txt largest.dat 2>&1; }");
    EXPECT_EQ(run.status, 0) << Visible(run.output);
    run = RunToolCommand("{ " + cd + Quoted(LISTTOOL_EXE) + " dump unit largest.dat 2>/dev/null; }");
    EXPECT_NE(run.output.find("2147483647"), std::string::npos);
    temp.Write("in/units-none.txt", Replaced(unitText, platform::Utf8ToCp932("総数 : 5"),
                                             platform::Utf8ToCp932("総数 : 0")));
    run = RunToolCommand("{ " + cd + Quoted(LISTTOOL_EXE) + " compile unit units-none.txt none.dat 2>&1; }");
    EXPECT_EQ(run.status, 0) << Visible(run.output);
    // Every list of the sample game dumps as its own kind.
    const fs::path data = fs::path(GM_SAMPLE_GAME_DIR) / "Data";
    const std::pair<const char*, const char*> lists[] = {
        {"unit", "Unit/ユニットリスト.dat"}, {"weapon", "Weapon/武器リスト.dat"}, {"mission", "Mission/ミッションリスト.dat"},
        {"ai", "AI/ＡＩリスト.dat"},          {"bullet", "Bullet/弾リスト.dat"},     {"cartridge", "Cartridge/薬莢リスト.dat"},
        {"effect", "Effect/エフェクトリスト.dat"}, {"sound", "SOUND/効果音リスト.dat"}, {"bgm", "BGM/ＢＧＭリスト.dat"}};
    for (const auto& [kind, list] : lists) {
        run = RunToolCommand("{ ASAN_OPTIONS=detect_leaks=0 " + Quoted(LISTTOOL_EXE) + " dump " + kind + " " +
                             Quoted((data / list).string()) + " 2>&1 >/dev/null; }");
        EXPECT_EQ(run.status, 0) << kind << ": " << Visible(run.output);
    }
    fs::create_directories(temp.Path() / "game");
    fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", temp.Path() / "game/Data", fs::copy_options::recursive);
    // An input script of 1 MiB runs.
    run = RunToolCommand("{ ASAN_OPTIONS=detect_leaks=0 " + Quoted(BATTLERUN_EXE) + " --data " +
                         Quoted((temp.Path() / "game").string()) + " --steps 0 --input " + Quoted((in / "1mib.txt").string()) +
                         " 2>&1; }");
    EXPECT_EQ(run.status, 0) << Visible(run.output);
    // Steps of 0 run, and end at once.
    run = RunToolCommand("{ ASAN_OPTIONS=detect_leaks=0 " + Quoted(BATTLERUN_EXE) + " --data " +
                         Quoted((temp.Path() / "game").string()) + " --steps 0 2>&1; }");
    EXPECT_EQ(run.status, 0) << Visible(run.output);
    EXPECT_EQ(run.output.rfind("steps 0\n", 0), 0u) << Visible(run.output);
}

// The files below a folder (not its folders, whose times a probe for writing changes).
std::set<std::string> FileListing(const fs::path& folder) {
    std::set<std::string> files;
    for (const std::string& entry : Listing(folder)) {
        if (entry.find(" mode " + std::to_string(S_IFDIR) + " ") == std::string::npos) files.insert(entry);
    }
    return files;
}

// mkdata's build put in the place of an existing Data, as mkdata does once every step is made
// (a whole build takes minutes in the sanitized build): the files the build does not make stay,
// in one step; a folder where the build makes a file, or a file where it makes a folder, is
// refused and leaves Data as it was, and so does a Data that cannot be moved aside. Links in Data
// stay links, naming what they named.
struct MergeCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> old;  // files of the old Data ("" a folder)
    const char* refused;                                    // the line's start, or "" when it goes
    std::vector<std::pair<const char*, const char*>> links = {};  // links of the old Data, and what they name
    std::vector<const char*> pipes = {};  // named pipes in it: no file to link or copy
};

TEST(BadInputTable, MkdataMergesIntoAnExistingDataOrLeavesItAsItWas) {
    const MergeCase cases[] = {
        {"no Data yet", {}, ""},
        {"files of the player's own, in folders of the build and of their own",
         {{"Unit/mine.yxf", "mine"}, {"Saves/slot1.dat", "slot"}, {"Saves/deep/more.txt", "more"}, {"Empty", ""}}, ""},
        {"an old file of the build's", {{"Sprite.dat", "old sprites"}, {"Unit/list.dat", "old list"}}, ""},
        {"a folder where the build makes a file", {{"Sprite.dat/inside.txt", "x"}, {"mine.txt", "kept"}},
         "mkdata: GIVEN/Data/Sprite.dat is a folder where the data has a file; GIVEN/Data is left as it was"},
        {"a file where the build makes a folder", {{"Unit", "a file"}},
         "mkdata: GIVEN/Data/Unit is a file where the data has a folder; GIVEN/Data is left as it was"},
        {"links of the player's own: to a folder beside Data, to a file in it, to nothing",
         {{"mine.txt", "kept"}}, "", {{"Music", "../Music"}, {"alias.txt", "mine.txt"}, {"gone", "/nonexistent/x"}}},
        {"a link in a folder of the build's, to a file the build makes",
         {{"Unit/list.dat", "old list"}}, "", {{"Unit/old.dat", "list.dat"}}},
        // What cannot be kept (here a named pipe; a file another user's, say) keeps the build out.
        {"a named pipe of the player's", {{"Saves/slot1.dat", "slot"}},
         "mkdata: cannot keep the files of GIVEN/Data: Invalid argument; it is left as it was", {}, {"Saves/pipe"}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTempFolder temp;
        const fs::path out = temp.Path() / "out", staging = out / ".mkdata-staging";
        temp.Write("out/.mkdata-staging/Data/Sprite.dat", "new sprites");
        temp.Write("out/.mkdata-staging/Data/Unit/list.dat", "new list");
        for (const auto& [name, bytes] : c.old) {
            if (bytes[0] == '\0') fs::create_directories(out / "Data" / name);
            else temp.Write(fs::path("out/Data") / name, bytes);
        }
        temp.Write("out/Music/song.ogg", "song");
        for (const auto& [name, named] : c.links) {
            fs::create_directories((out / "Data" / name).parent_path());
            fs::create_symlink(named, out / "Data" / name);
        }
        for (const char* name : c.pipes) ASSERT_EQ(::mkfifo((out / "Data" / name).c_str(), 0600), 0) << name;
        const std::set<std::string> before = FileListing(out / "Data");
        testing::internal::CaptureStderr();
        const bool put = PutDataInPlace(staging, out / "Data", "GIVEN");
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.refused[0] != '\0') {
            EXPECT_FALSE(put);
            EXPECT_EQ(said, std::string(c.refused) + "\n");
            EXPECT_EQ(FileListing(out / "Data"), before);
            continue;
        }
        EXPECT_TRUE(put) << said;
        EXPECT_EQ(said, "");
        EXPECT_EQ(CTempFolder::Read(out / "Data/Sprite.dat"), "new sprites");
        EXPECT_EQ(CTempFolder::Read(out / "Data/Unit/list.dat"), "new list");
        for (const auto& [name, bytes] : c.old) {
            const bool replaced = std::string(name) == "Sprite.dat" || std::string(name) == "Unit/list.dat";
            if (bytes[0] == '\0') {
                EXPECT_TRUE(fs::is_directory(out / "Data" / name)) << name;
            } else if (!replaced) {
                EXPECT_EQ(CTempFolder::Read(out / "Data" / name), bytes) << name;
            }
        }
        for (const auto& [name, named] : c.links) {
            std::error_code ec;
            EXPECT_EQ(fs::read_symlink(out / "Data" / name, ec), fs::path(named)) << name;
        }
        // The built tree has gone into place (the old Data may be left in the staging folder,
        // which mkdata removes), and nothing was made beside it.
        EXPECT_NE(CTempFolder::Read(staging / "Data/Sprite.dat"), "new sprites");
        std::set<std::string> made;
        for (const fs::directory_entry& entry : fs::directory_iterator(out)) made.insert(entry.path().filename());
        EXPECT_EQ(made, (std::set<std::string>{".mkdata-staging", "Data", "Music"}));
        for (const fs::directory_entry& entry : fs::directory_iterator(staging))
            EXPECT_TRUE(entry.path().filename() == "Data" || entry.path().filename() == "Data.old") << entry.path();
        EXPECT_EQ(CTempFolder::Read(out / "Music/song.ogg"), "song");
    }
}

// A windowed program whose display goes away while it runs (its X server ends, as at a log-out)
// ends in one line of its own with status 1: battlerun's window, and the launcher waiting for
// the installer's window (its first look comes 33 seconds after its start). The game's own is
// DisplayLostTest's; bare_window, renderdemo and modelview end before a display could go.
TEST(BadInputTable, AWindowedProgramWhoseDisplayGoesAwayEndsInOneLine) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    CTempFolder temp;
    fs::create_directories(temp.Path() / "game/Data");
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GM_SAMPLE_GAME_DIR) / "Data"))
        fs::create_symlink(entry.path(), temp.Path() / "game/Data" / entry.path().filename());
    fs::create_directories(temp.Path() / "alone");
    fs::copy_file(LAUNCHER_EXE, temp.Path() / "alone/launcher");
    temp.Write("alone/gm6setup2", "#!/bin/sh\nsleep 120\n");
    fs::permissions(temp.Path() / "alone/gm6setup2", fs::perms::owner_all);
    // The program, its command line, and whether it shows a window of its own before the display
    // goes (the launcher only looks at the desktop's).
    const std::tuple<const char*, std::string, bool> programs[] = {
        {"battlerun", Quoted(BATTLERUN_EXE) + " --window --steps 100000 --data " + Quoted((temp.Path() / "game").string()),
         true},
        {"launcher", "HOME=" + Quoted(temp.Path().string()) + " XDG_CONFIG_HOME= " +
                         Quoted((temp.Path() / "alone/launcher").string()), false},
    };
    for (const auto& [program, command, windowed] : programs) {
        SCOPED_TRACE(program);
        std::optional<VirtualDisplay> server(std::in_place,
                                             std::vector<std::string>{"-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (server->Name().empty()) GTEST_SKIP() << "Xvfb did not start";
        const fs::path output = temp.Path() / (std::string(program) + ".txt");
        const fs::path status = temp.Path() / (std::string(program) + ".status");
        const std::string run = "env DISPLAY=" + server->Name() + " WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11 " +
                                "ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 " + command + " >" +
                                Quoted(output.string()) + " 2>&1 </dev/null; echo $? >" + Quoted(status.string());
        ASSERT_EQ(std::system(("sh -c " + Quoted(run) + " &").c_str()), 0);
        // Its window up (or its wait begun), and drawing a while.
        for (int i = 0; windowed && i < 1200 && !WindowShownOn(server->Name()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::seconds(windowed ? 1 : 5));
        server.reset();
        for (int i = 0; i < 900 && CTempFolder::Read(status).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_FALSE(CTempFolder::Read(status).empty()) << "it did not end: " << CTempFolder::Read(output);
        EXPECT_EQ(CTempFolder::Read(status), "1\n");
        const std::string said = CTempFolder::Read(output);
        EXPECT_NE(said.find(std::string(program) + ": the connection to the display "), std::string::npos) << said;
        EXPECT_EQ(said.find("XIO"), std::string::npos) << said;
        EXPECT_TRUE(Printable(said)) << Visible(said);
    }
}

// The table covers every program of the build, and each kind of bad input for some program.
TEST(BadInputTable, CoversEveryProgramAndEveryKind) {
    std::set<std::string> programs;
    std::set<int> kinds;
    for (const Row& row : kRows) {
        programs.insert(row.program);
        kinds.insert(row.kind);
    }
    EXPECT_EQ(programs.size(), kPrograms.size());
    EXPECT_EQ(kinds.size(), size_t(kKinds));
}

}  // namespace
