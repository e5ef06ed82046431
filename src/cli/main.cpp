/*
 * Readies the streams and interrupt handling before any output, then returns RunCli's result as
 * the exit code.
 */
#include <iostream>

#include "cli/cli.h"
#include "cli/console.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  poi::PrepareStandardStreams();
  poi::HandleInterrupts();
  return poi::RunCli(poi::CommandLineArguments(argc, argv), std::cout, std::cerr, poi::StandardErrorIsTerminal());
}
