// The single screen save buffer: one block copy of the cell page plus the
// output window and colour in force.
//
// On a PC the page would be copied from the display memory segment chosen at
// each save (monochrome or colour); on a terminal the cell page is the one and
// only display memory, so there is nothing to choose.
#include "ui/screen_save.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "console/cell_screen.h"
#include "console/run_time_error.h"

uint8_t* ScreenSave = nullptr;

static constexpr int WindowCornersOffset = ScreenPageBytes;
static constexpr int TextAttrOffset = ScreenPageBytes + 4;
static_assert(TextAttrOffset + 1 == ScreenSaveBytes);

void AllocateScreenSave() {
    if (ScreenSave) return;
    ScreenSave = new (std::nothrow) uint8_t[ScreenSaveBytes]();
    if (!ScreenSave) RunTimeError("allocate", "the screen save buffer", ENOMEM);
    // Start with the screen as it is, so that a restore before any save puts back a real picture.
    SaveScreen();
}

void SaveScreen() {
    if (!ScreenSave) {
        AllocateScreenSave();
        return;
    }
    std::memcpy(ScreenSave, ScreenPage, ScreenPageBytes);
    uint8_t* Corners = ScreenSave + WindowCornersOffset;
    Corners[0] = static_cast<uint8_t>(OutputWindow.Left - 1);
    Corners[1] = static_cast<uint8_t>(OutputWindow.Top - 1);
    Corners[2] = static_cast<uint8_t>(OutputWindow.Right - 1);
    Corners[3] = static_cast<uint8_t>(OutputWindow.Bottom - 1);
    ScreenSave[TextAttrOffset] = TextAttr;
}

void RestoreScreen() {
    if (!ScreenSave) return;
    std::memcpy(ScreenPage, ScreenSave, ScreenPageBytes);
    const uint8_t* Corners = ScreenSave + WindowCornersOffset;
    RestoreWindowCorners({Corners[0] + 1, Corners[1] + 1, Corners[2] + 1, Corners[3] + 1});
    TextAttr = ScreenSave[TextAttrOffset];
}
