#pragma once
// The little more that korvane-merge needs from the system besides saving: reading a whole
// file and its own arguments, as UTF-8 texts on every platform. It lives with the saving
// backends so that they stay the only code calling the platform's API.

#include <string>
#include <string_view>
#include <vector>

namespace korvane::save {

// Reads the whole file at `path` into `bytes`; false when it cannot be opened or read (a
// missing file, a folder).
bool readWholeFile(std::string_view path, std::string& bytes);

// The program's arguments after its own name. On Windows they come from the wide command
// line: the narrow argv holds only what the ANSI code page can spell, and a piece file named
// in another script would arrive as question marks.
std::vector<std::string> programArguments(int argc, char** argv);

// Makes the standard output and error carry the program's bytes as they are, as on Linux: on
// Windows a console shows them as UTF-8, and a pipe or file gets "\n" line ends, not the
// "\r\n" of the C runtime's text mode. Nothing to do elsewhere.
void prepareStandardOutput();

} // namespace korvane::save
