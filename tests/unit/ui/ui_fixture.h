// Shared set-up of the interface services tests: a fresh headless screen, the
// default colours, and a screen filled with a pattern so that every cell a
// routine touches shows.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/cell_screen.h"
#include "console/terminal_headless.h"
#include "ui/field_editor.h"
#include "ui/key_waits.h"
#include "ui/message_window.h"
#include "ui/settings.h"

class UiTest : public testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        AllocateScreenSave();
        Settings = DefaultSettings();
        CursorShape = StartCursorShape;
        InsertMode = false;
    }
};

// Every cell gets a letter (by row) in Attr; the colour in force becomes Attr.
inline void FillScreenPattern(uint8_t Attr) {
    for (int Row = 1; Row <= ScreenHeight; ++Row)
        for (int Column = 1; Column <= ScreenWidth; ++Column) {
            uint8_t* Cell = &ScreenPage[((Row - 1) * ScreenWidth + (Column - 1)) * 2];
            Cell[0] = static_cast<uint8_t>('a' + (Row - 1));
            Cell[1] = Attr;
        }
    TextAttr = Attr;
}

inline std::string PageNow() { return std::string(reinterpret_cast<const char*>(ScreenPage), ScreenPageBytes); }

inline char PatternChar(int Row) { return static_cast<char>('a' + (Row - 1)); }
