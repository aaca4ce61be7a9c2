// textscreen.h - the PC's text screen as the page shows it once the program has ended.
#ifndef WEB_TEXTSCREEN_H
#define WEB_TEXTSCREEN_H

#include <string>
#include <vector>

namespace textscreen {

constexpr int COLS = 80, ROWS = 25;

// The 25 rows of an 80-column text screen, trailing blanks removed: `output` written from the top
// left as the console writes standard output (CR, LF, tab stops every 8 columns, backspace,
// wrapping after column 80, scrolling at the bottom; any other control or non-ASCII byte shows as a
// '?'), then, one blank line below it (unless the output left the cursor on the top line's start),
// each line of `footer`, wrapped as wrap() does.
std::vector<std::string> compose(const std::string &output, const std::vector<std::string> &footer);

// `line` as rows of at most 80 columns, broken at spaces (which the break swallows); a word longer
// than a row is cut at the row's end.
std::vector<std::string> wrap(const std::string &line);

}  // namespace textscreen

#endif
