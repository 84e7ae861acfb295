// A stock list file as a user may pick one: any bytes. Read, it gives rows of valid UTF-8
// text, at most MAX_STOCK_ROWS of them, each with its profile, or an error and no row; the
// rows read into offers of positive finite lengths, each row either an offer or a row left
// out, each offer with its profile; and rows whose texts hold no separator or quote are
// written and read back unchanged.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <core/plan/stock_list.h>
#include "fuzz_support.h"

namespace korvane::fuzz {
namespace {

bool plainField(const std::string& s) {
    return s.find_first_of(";,\"\r\n") == std::string::npos && s == std::string(s.c_str()) &&
           (s.empty() || (s.front() != ' ' && s.front() != '\t' && s.back() != ' ' && s.back() != '\t'));
}

} // namespace
} // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvane;
    using namespace korvane::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const StockListFile file = readStockListCsv(bytes, "liste.csv");
    if (file.error) {
        check(file.rows.empty() && file.profiles.empty(), "no row with an error");
        return 0;
    }
    check(!file.rows.empty() && file.rows.size() <= MAX_STOCK_ROWS,
          "a list read has 1 to MAX_STOCK_ROWS rows");
    check(file.profiles.size() == file.rows.size(), "a profile for each row");
    bool plain = true;
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
        const StockRowTexts& r = file.rows[i];
        check(isValidUtf8(r.length) && isValidUtf8(r.quantity) && isValidUtf8(file.profiles[i]),
              "fields are valid UTF-8", r.length);
        plain = plain && plainField(r.length) && plainField(r.quantity) && plainField(file.profiles[i]);
    }
    const StockRows read = readStockRows(file.rows, file.profiles);
    check(read.offers.size() + read.invalidRows.size() == file.rows.size(), "each row an offer or left out");
    check(read.profiles.size() == read.offers.size(), "a profile for each offer");
    for (const StockOffer& o : read.offers) {
        check(std::isfinite(o.length) && o.length > 0, "offered lengths are positive");
        check(o.quantity >= -1 && (!o.remnant || o.quantity >= 0), "remnants are counted");
    }
    if (plain) {
        const StockListFile back = readStockListCsv(stockListCsv(file.rows, file.profiles), "liste.csv");
        check(!back.error && back.rows == file.rows && back.profiles == file.profiles,
              "rows written read back unchanged");
    }
    return 0;
}
