#pragma once
// Names and texts from outside (file names, decoder messages) as they are
// safe to print on a terminal: control characters shown escaped, so that a
// name can neither forge a line nor send the terminal a command.
#include <string>
#include <string_view>

namespace reviv {

// "\n" as \n, "\t" as \t, ESC and the other control characters (and DEL) as
// \xHH, a backslash as it is; everything else, UTF-8 included, unchanged.
std::string printable(std::string_view text);

}  // namespace reviv
