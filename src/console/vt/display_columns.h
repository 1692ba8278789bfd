// How many columns of a terminal a character takes: two for the wide
// characters of East Asian scripts and the pictographs, none for a mark that
// combines with the character before it, one for the rest. Pure, and the same
// on every machine, whatever the locale: a line cut to fit a panel must cut
// where the terminal will draw.
#pragma once

namespace nuv {

int DisplayColumns(char32_t codePoint);

}  // namespace nuv
