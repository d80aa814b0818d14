#include "app/program.h"

#include <cstdlib>

#include "console/cell_screen.h"
#include "console/keyboard.h"
#include "console/terminal_backend.h"

void RunProgram() {
    BackendStart();
    WriteLine("Kivora");
    ReadKey();
    ClearWindow();
    WriteLine();
    WriteLine("Thank you for using Kivora.");
    WriteLine();
    BackendStop(true);
    std::exit(0);
}
