// Date text of any content: parsing, the conversion to a serial and the
// formatting of whatever serial comes out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calendar/date_format.h"
#include "calendar/date_parse.h"
#include "calendar/date_serial.h"
#include "calendar/date_style.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    IsDateText(Text);
    DateSerial Serial = DateTextToSerial(Text);
    ParseDateText(Text, "YMD");
    UseShortDateStyle();
    SerialToDateText(Serial);
    UseLongDateStyle();
    SerialToDateText(Serial);
    WeekdayName(Serial);
    AddDays(Serial, static_cast<int16_t>(Size * 37));
    SerialToDayIndex(Serial);
    return 0;
}
