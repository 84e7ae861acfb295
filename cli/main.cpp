// korvane-merge: merges NC1 piece files onto bars from the command line.

#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <cli/cli.h>
#include <save/system.h>

int main(int argc, char** argv) {
    try {
        korvane::save::prepareStandardOutput();
        const std::vector<std::string> args = korvane::save::programArguments(argc, argv);
        return korvane::cli::run(args, std::cout, std::cerr, [] { return std::chrono::system_clock::now(); });
    } catch (const std::exception& e) {
        // Nothing the core raises should get here; if something does, fail plainly.
        std::cerr << "korvane-merge : " << e.what() << '\n';
        return korvane::cli::EXIT_FAILED;
    }
}
