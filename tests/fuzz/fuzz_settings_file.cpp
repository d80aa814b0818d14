// Kivora.DEF of any content loads without a crash or an out-of-range read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ui/settings.h"
#include "tests/support/temporary_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    static bool InDirectory = false;
    if (!InDirectory) {
        // For the whole run: the fuzzer never returns to remove it.
        const std::string Directory = MakeTemporaryDirectory("kivora-fuzz-");
        if (Directory.empty() || chdir(Directory.c_str()) != 0) std::abort();
        InDirectory = true;
    }
    FILE* File = std::fopen("Kivora.DEF", "wb");
    if (!File) std::abort();
    std::fwrite(Data, 1, Size, File);
    std::fclose(File);
    LoadSettings();
    if (Settings.Reserved3.size() > 66 || Settings.Reserved4.size() > 40 || Settings.Reserved5.size() > 60 ||
        Settings.PrinterCodes.size() > 255)
        std::abort();
    return 0;
}
