// Writes a generated project into a folder, for timing korvane-merge --group by hand:
//   project_gen DIR [FILES=500] [GROUPS=20]
//   time korvane-merge --group --auto --optimise --stock 12000 DIR --out OUT

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "project_job.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage : project_gen DOSSIER [FICHIERS=500] [GROUPES=20]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const int files = argc > 2 ? std::atoi(argv[2]) : 500;
    const int groups = argc > 3 ? std::atoi(argv[3]) : 20;
    std::filesystem::create_directories(dir);
    for (const auto& [name, text] : korvane::bench::projectFiles(files, groups)) {
        std::ofstream out(dir / name, std::ios::binary);
        out << text;
        if (!out) {
            std::fprintf(stderr, "écriture impossible : %s\n", (dir / name).string().c_str());
            return 1;
        }
    }
    std::printf("%d fichiers, %d groupes : %s\n", files, groups, dir.string().c_str());
    return 0;
}
