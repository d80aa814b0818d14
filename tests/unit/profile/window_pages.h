// Reading message windows back from the pages the headless back end kept at
// each key wait: where a window of a given text size puts its title and its
// text area, and which page showed a given title.
#pragma once
#include <string>
#include <vector>

#include "console/terminal_headless.h"

struct WindowPlace {
    int TitleRow;   // screen row of the frame's top line
    int TextLeft;   // screen column of the text area's first column
    int TextTop;    // screen row of the text area's first row
};

// The place of a centred window whose widest line is Width and that has
// Height text lines.
inline WindowPlace PlaceOfWindow(int Width, int Height) {
    int Shift = Width < 25 ? (25 - Width) / 2 : 0;
    int Outer = (Width < 25 ? 25 : Width) + 6;
    int OuterHeight = Height + 5;
    int Left = (80 - Outer) / 2;
    int Top = (25 - OuterHeight + 1) / 2;  // halves round up
    if (OuterHeight < 10) ++Top;
    return {Top + 1, Left + 3 + Shift, Top + 3};
}

// The pages (in order) whose frame shows " Title " on the title row of such a window.
inline std::vector<int> PagesWithTitle(const std::string& Title, int Width, int Height) {
    WindowPlace Place = PlaceOfWindow(Width, Height);
    std::vector<int> Found;
    for (std::size_t Index = 0; Index < HeadlessWaitPages.size(); ++Index)
        if (PageRowText(HeadlessWaitPages[Index], Place.TitleRow).find(" " + Title + " ") != std::string::npos)
            Found.push_back(static_cast<int>(Index));
    return Found;
}

// Text row Line (from 1) of the window, Length characters from its first column.
inline std::string WindowRowText(const std::string& Page, int Width, int Height, int Line, int Length) {
    WindowPlace Place = PlaceOfWindow(Width, Height);
    return PageRowText(Page, Place.TextTop + Line - 1, Place.TextLeft, Place.TextLeft + Length - 1);
}

// Every line in its row of the window.
inline void ExpectWindowLines(const std::string& Page, int Width, int Height, const std::vector<std::string>& Lines,
                              const std::string& Context) {
    for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
        int Length = static_cast<int>(Lines[Index].size());
        if (Length == 0) Length = Width;  // an empty line leaves the row blank
        std::string Expected = Lines[Index].empty() ? std::string(static_cast<std::size_t>(Width), ' ') : Lines[Index];
        EXPECT_EQ(WindowRowText(Page, Width, Height, static_cast<int>(Index) + 1, Length), Expected)
            << Context << " line " << Index + 1;
    }
}
