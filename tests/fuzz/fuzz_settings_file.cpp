// Kivora.DEF of any content loads without a crash or an out-of-range read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "ui/settings.h"

// Writes each input to Kivora.DEF, runs LoadSettings on it and aborts when a loaded field exceeds
// its bound, so the fuzzer sees that as a crash. The first call moves the process into a fresh
// temporary directory, where later inputs overwrite the same file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    static bool InDirectory = false;
    if (!InDirectory) {
        char Template[] = "/tmp/kivora-fuzz-XXXXXX";
        if (!mkdtemp(Template) || chdir(Template) != 0) std::abort();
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
