// Collecting a report's lines as UTF-8 text.
#include "report/report_text_sink.h"

#include "console/code_page_437.h"

static std::string TextOutput;
// The bytes written since the last line end, still in code page 437.
static std::string LineBeingWritten;

void StartReportText() {
    TextOutput.clear();
    LineBeingWritten.clear();
}

void WriteReportText(std::string_view Text) {
    if (Text != "\r\n") {
        LineBeingWritten += Text;
        return;
    }
    // The form feed that ends a printed report stands on a line of its own;
    // text has no pages, so that line is left out.
    if (LineBeingWritten != "\f") {
        TextOutput += CodePage437ToUtf8(LineBeingWritten);
        TextOutput += '\n';
    }
    LineBeingWritten.clear();
}

std::string FinishReportText() {
    if (!LineBeingWritten.empty()) WriteReportText("\r\n");
    std::string Text;
    Text.swap(TextOutput);
    return Text;
}
