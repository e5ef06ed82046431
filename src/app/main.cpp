/*
 * Hands the command-line arguments to RunApplication and returns its exit code.
 */
#include "app/application.h"

int main(int argc, char** argv) { return poi::RunApplication(argc, argv); }
