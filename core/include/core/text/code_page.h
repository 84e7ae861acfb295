#pragma once
// Which code page a shop's older piece files were written in, told from their own words.

#include <string_view>
#include <vector>

#include <core/text/decode.h>

namespace korvane {

// Of Windows-1252, Windows-1251 and Windows-1250, the code page in which the words of `texts`
// (the bytes of files that are not UTF-8) read most plausibly: a word is plausible when it
// keeps to one script, when its accented letters all belong to one language of the code page
// and when it is not made of accented letters only. The code page whose best language finds
// the most plausible words wins; Windows-1252, then Windows-1251, when nothing tells them apart.
TextEncoding detectCodePage(const std::vector<std::string_view>& texts);

} // namespace korvane
