// Reading dates that people type, and the text of the system date: three
// fields split by runs of separator characters, in a given field order.
// Only the first 21 characters of a text count.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/date_serial.h"

// Blank ( ) , - . / : ; (nine characters, then the terminating zero).
extern const char DateSeparators[];
// The fields of the last split text and the values read from the last three
// fields, in field order (index 0 is the first field).
extern std::string DateFields[3];
extern int16_t FieldValues[3];

// Fills DateFields from Text; Count becomes the number of fields found, 4 for
// more than three. A field that gets no character keeps its old contents; the
// caller sets Count to 0 first.
void SplitDateFields(std::string_view Text, int16_t& Count);
// The field read as a year ('Y'), month ('M') or day ('D'), or 0 when it is
// none. A number is an optional "+" and decimal digits making up the whole
// field (no "$" hexadecimal); one above 32767 is no number, so nothing
// overflows. A month may also be a short or long month name in any case.
int16_t DateFieldValue(char Letter, std::string_view Field);
// True when Text is a date in the field order Order (three of the letters
// Y, M, D); then the calendar registers hold it.
bool ParseDateText(std::string_view Text, std::string_view Order);
// ParseDateText in the order DateOrder.
bool IsDateText(std::string_view Text);
// The serial of a date text in the order DateOrder; 0 (no date) when the text
// is not a date.
DateSerial DateTextToSerial(std::string_view Text);
