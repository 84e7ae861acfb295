#include <report/drawing_files.h>

#include <report/check_svg.h>
#include <report/preview_svg.h>

namespace korvane {

std::string drawingStem(std::string_view name) {
    static constexpr std::string_view EXT = ".nc1";
    if (name.size() >= EXT.size()) {
        const std::string_view tail = name.substr(name.size() - EXT.size());
        bool same = true;
        for (std::size_t i = 0; i < EXT.size(); ++i) {
            const char c =
                tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
            same = same && c == EXT[i];
        }
        if (same)
            name.remove_suffix(EXT.size());
    }
    return std::string(name);
}

std::vector<std::pair<std::string, std::string>> drawingFiles(const MergeResult& result, Unit unit) {
    std::vector<std::pair<std::string, std::string>> files;
    files.reserve(2 * result.bars.size());
    for (std::size_t b = 0; b < result.bars.size(); ++b) {
        const MergedBar& bar = result.bars[b];
        const std::string stem = drawingStem(bar.fileName);
        // A bar cut from a stock list shows its own stock bar (a remnant, a shorter length).
        const double stock = bar.stock > 0 ? bar.stock : result.stock;
        files.emplace_back(stem + "_apercu.svg",
                           barSvg(barLayout(bar, stock, "p" + std::to_string(b), DRAWING_FILE_WIDTH, unit)));
        // A bar file without contours nor holes gets the sentence the window shows instead.
        const CheckLayout check = checkLayout(bar, DRAWING_FILE_WIDTH, 1);
        files.emplace_back(stem + "_verification.svg", check.empty() ? noDrawingSvg() : checkSvg(check));
    }
    return files;
}

} // namespace korvane
