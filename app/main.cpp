/*
 * Parses the arguments and passes control to a single mode, whose return value becomes the exit
 * code. A command line that does not parse ends with 2 before any mode starts.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/Balance.h"
#include "app/CommandLine.h"
#include "app/Runner.h"
#include "app/Sounds.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseCommandLine(args, error);
    if (!options) {
        std::cerr << "featherway: " << error << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << app::HelpText();
        return 0;
    }
    if (options->version) {
        std::cout << app::VersionText() << "\n";
        return 0;
    }
    // The first match wins: with both exportSounds and playSound set, only the export runs.
    if (options->listSounds) return app::ListSounds(std::cout);
    if (!options->exportSounds.empty()) return app::ExportSounds(options->exportSounds, std::cout);
    if (options->balance) return app::RunBalance(*options);
    if (!options->playSound.empty()) return app::PlaySound(options->playSound, std::cout);
    return options->headless ? app::RunHeadless(*options) : app::RunDesktop(*options);
}
