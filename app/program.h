// Start-up, the command loop and shutdown.
#pragma once

[[noreturn]] void RunProgram();
