// bricktown: the game. With --headless it runs the same game loop without a window.
#include <iostream>
#include <string>
#include <vector>

#include "apps/bricktown/options.h"
#include "apps/bricktown/run.h"
#include "engine/core/reflection.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = bricktown::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "bricktown: " << parsed.error << "\n" << bricktown::Usage();
    return 2;
  }
  if (parsed.options.help) {
    std::cout << bricktown::Usage();
    return 0;
  }
  try {
    if (parsed.options.checkContent)
      return bricktown::RunContentCheck(parsed.options, std::cout, std::cerr);
    if (!parsed.options.headless)
      return bricktown::RunWindowed(parsed.options, std::cout, std::cerr);
    return bricktown::RunHeadless(parsed.options, std::cout, std::cerr);
  } catch (const engine::RegistrationError& e) {
    // Two types claiming one name: content could not tell them apart, so nothing may start.
    std::cerr << "bricktown: cannot start: " << e.what() << "\n";
    return 1;
  }
}
