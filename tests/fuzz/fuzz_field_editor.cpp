// The field editor on any key stream, typed or partly pasted: it never
// writes outside its field and always ends (Esc is given once the stream
// runs out).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/cell_screen.h"
#include "console/terminal_headless.h"
#include "ui/field_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    if (Size < 2) return 0;
    HeadlessReset();
    int Width = 1 + Data[0] % 60;
    bool Number = Data[1] & 1;
    // Ctrl-\ (28) is Break, which ends the process by design: leave it out.
    std::string Keys(reinterpret_cast<const char*>(Data + 2), Size - 2);
    for (char& C : Keys)
        if (C == 28) C = 29;
    // Every key its own batch, in slices of typed-ahead bursts; with bit 1 of
    // the second byte every other slice is pasted instead.
    bool Pastes = Data[1] & 2;
    for (std::size_t I = 0; I < Keys.size(); I += 3) {
        if (Pastes && (I / 3) % 2 == 1)
            HeadlessPaste(std::string_view(Keys).substr(I, 3));
        else
            HeadlessBurst(std::string_view(Keys).substr(I, 3));
    }
    SetWindow(5, 5, 5 + Width + 1, 7);
    GotoXY(1, 2);
    uint8_t Before[ScreenPageBytes];
    std::memcpy(Before, ScreenPage, sizeof Before);
    int16_t ExitKey = 0;
    for (int Round = 0; Round < 4; ++Round) {
        if (Number) {
            int16_t Value = static_cast<int16_t>(Data[1] * 131);
            EditField(Value, static_cast<int16_t>(Width), ExitKey);
        } else {
            const std::string Start(reinterpret_cast<const char*>(Data + 2), std::min<std::size_t>(Size - 2, 80));
            std::string Value = Start;
            EditField(Value, static_cast<int16_t>(Width), ExitKey);
            // Width characters, unless a longer value was left as it was.
            bool KeptWhole = Value == Start && Start.size() > static_cast<std::size_t>(Width);
            if (Value.size() != static_cast<std::size_t>(Width) && !KeptWhole) std::abort();
        }
        if (ExitKey == 0 || HeadlessScriptEmpty()) break;
    }
    // Only the field's own row, inside the window, may have changed.
    for (int Row = 1; Row <= ScreenHeight; ++Row)
        for (int Column = 1; Column <= ScreenWidth; ++Column) {
            bool InField = Row == 6 && Column >= 5 && Column < 5 + Width;
            std::size_t At = static_cast<std::size_t>(((Row - 1) * ScreenWidth + Column - 1) * 2);
            if (!InField && (ScreenPage[At] != Before[At] || ScreenPage[At + 1] != Before[At + 1])) std::abort();
        }
    return 0;
}
