// Printer codes of any content are tokenised into the captured printer stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "system/printer_capture.h"
#include "report/printer_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    ResetCapturedPrinter();
    std::string_view Codes(reinterpret_cast<const char*>(Data), Size > 255 ? 255 : Size);
    SendPrinterCodes(Codes);
    // Each token sends at most itself, a blank and a line end.
    if (CapturedPrinterBytes.size() > 3 * Codes.size() + 2) std::abort();
    return 0;
}
