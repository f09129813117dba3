#pragma once

#include <string>
#include <string_view>

// Bytes from outside the program (a file name, an option, a word of a
// script, an environment variable) as a message may show them on a
// terminal. Text in UTF-8 passes as it is, so that a Chinese file name
// stays readable; every byte a terminal would act on or that could pass for
// something it is not is written as \xNN: control characters, the C1
// controls some terminals take for escape sequences, line separators and
// the marks that reorder text, bytes that are not UTF-8, and the backslash
// that the escapes begin with.
std::string Printable(std::string_view bytes);
