#include "app/program.h"

int main() { RunProgram(); }
