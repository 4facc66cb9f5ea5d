// The authoring tool: compiles any scenario, says what is wrong and where.
#include <iostream>
#include <string>
#include <vector>

#include "build/build.hpp"
#include "platform/platform.hpp"
#include "tool/cli.hpp"
#include "tool/uscite.hpp"

int main(int argc, char** argv) {
  // Standard output read by a program that has ended (`| head`) is a write
  // error, said on stderr, not a silent death.
  platform::scritture_su_pipe_chiusa_falliscono();
  std::vector<std::string> args(argv + 1, argv + argc);
  int uscita = tool::esegui(args, std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "scenario-tool: standard output: "
              << "not all of it could be written (a closed pipe, a full disk)\n";
    // What the run did to files keeps its status; a run that only printed failed.
    if (uscita == build::uscita_ok) uscita = tool::uscita_scrittura;
  }
  return uscita;
}
