/*
 * Passes the arguments after the program name to Run, between MORVA_Init and MORVA_Done.
 */
#include <iostream>

#include "cli.h"
#include "morva_support.h"

int main(int argc, char** argv) {
    MORVA_Init();
    const int status = morva::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    MORVA_Done();
    return status;
}
