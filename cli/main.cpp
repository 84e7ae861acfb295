// korvane-merge: merges NC1 piece files onto bars from the command line.

#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <cli/cli.h>

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return korvane::cli::run(args, std::cout, std::cerr, [] { return std::chrono::system_clock::now(); });
    } catch (const std::exception& e) {
        // Nothing the core raises should get here; if something does, fail plainly.
        std::cerr << "korvane-merge : " << e.what() << '\n';
        return korvane::cli::EXIT_FAILED;
    }
}
