#pragma once
// Where mkdata's build goes: the built Data tree takes the place of the output's Data in one
// step, with the files of the old Data that the build does not make.
#include <filesystem>

// Moves staging/Data to data: the files and folders of an existing data that the build does not
// make are added to the built tree first (hard links, or copies; links of its own as links), and
// the two trade places in one step, the old data left in staging (removed with it); where the file
// system cannot trade them, the old data is moved aside first, and back should the built tree not
// take its place. A file
// where the build makes a folder, or a folder where it makes a file, is refused before anything
// moves. False, with data as it was and one line on standard error naming it as given ("given/Data"),
// when it could not be done.
bool PutDataInPlace(const std::filesystem::path& staging, const std::filesystem::path& data,
                    const std::filesystem::path& given);
