#pragma once
// What every CSV file of the reports shares: cells, rows and the date in file names.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include <core/text/text.h>

namespace korvane {

namespace csv {

inline constexpr std::string_view ROW_END = "\r\n";

// Millimetres with two decimals and a decimal comma, as spreadsheets in French expect.
inline std::string dec(double v) {
    std::string s = fixed(v, 2);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// A cell holding the separator, a double quote or a line break is quoted with its quotes
// doubled. A lone carriage return is quoted too: spreadsheet programs take it for the end
// of a row, which would shift every cell after it.
inline void appendCell(std::string& out, std::string_view cell) {
    if (cell.find_first_of(";\"\n\r") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

template <class Cells>
void appendRow(std::string& out, const Cells& row) {
    bool first = true;
    for (const auto& cell : row) {
        if (!first)
            out += ';';
        first = false;
        appendCell(out, cell);
    }
}

} // namespace csv

// The calendar date of `date` in UTC, YYYY-MM-DD: an evening run west of Greenwich may
// already carry tomorrow's date.
inline std::string utcDate(std::chrono::system_clock::time_point date) {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(date)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

} // namespace korvane
