#pragma once
// Names of piece files: detailing software writes ".nc1", and others the ".nc" that DSTV
// itself recommends, in either letter case.

#include <string_view>

namespace korvane {

// True for names ending in ".nc1" or ".nc", letters in any case.
bool isPieceFileName(std::string_view name);

// The name less a final ".nc1" or ".nc" in any letter case; the whole name without one.
std::string_view pieceFileStem(std::string_view name);

// Natural name order, as a file manager sorts: runs of digits compare by their value (P2
// before P10), ASCII letters whatever their case; names equal under those rules fall back to
// plain byte order, so the order is total and every machine lists a folder the same way.
bool naturalLess(std::string_view a, std::string_view b);

} // namespace korvane
