/*
 * Reads a cell from "ROW,ENTRY", split at the first comma, and throws when the text names none.
 */
#include "explore/MarkArgument.h"

#include <string>

#include "picture/TriangleView.h"

TMarkedCell ParseMark(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) throw TViewError("--mark takes ROW,ENTRY, two numbers separated by a comma");
  const TMarkedCell cell{ParseRowNumber("row of --mark", text.substr(0, comma)),
                         ParseRowNumber("entry of --mark", text.substr(comma + 1))};
  // Row N has entries 0 to N, so "5,5" passes and "5,6" throws.
  if (cell.Entry > cell.Row) {
    throw TViewError("--mark: entry " + std::to_string(cell.Entry) + " lies past the end of row " +
                     std::to_string(cell.Row));
  }
  return cell;
}
