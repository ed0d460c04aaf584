#pragma once
// What the library's three windows share in showing the open libraries as an outline tree: one
// CSQLTree per library of the pool (the personal database left out), each library's block of
// rows in the grid, and the tree pictures.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/forms/control.h"

namespace forms {
class VSFlexGrid;
}

namespace brevanto {

class CSQLTree;
class CSQLTrees;

// The pictures of one window's tree: each bitmap is loaded once and known again by its picture.
class TreePictures {
 public:
  // Sets the cell's picture, aligned left and centred vertically; bitmap 0 clears it.
  void Set(forms::VSFlexGrid& grid, int32_t row, int32_t col, int32_t bitmap);
  // The bitmap the cell shows, 0 for none.
  int32_t Bitmap(const forms::VSFlexGrid& grid, int32_t row, int32_t col) const;
  // The folder picture of a row the person collapsed or expanded.
  void ShowFolderState(forms::VSFlexGrid& grid, int32_t row, int32_t col, int16_t state);

 private:
  std::map<int32_t, forms::StdPicture> mPictures;
};

// Makes `trees` anew: for each entry of the pool in pool order, the personal database left out,
// a tree on the entry's connection and its table "Tree", kept under the connection name; `load`
// is called for each with the name, the library's caption and the tree.
void LoadOpenLibraries(std::unique_ptr<CSQLTrees>& trees,
                       const std::function<void(const std::string& connName,
                                                const std::string& caption, CSQLTree& tree)>& load);

// The first row of a library's block of `count` rows, after making room for it: the main library
// takes the row kept for it (`mainRow`, empty while the grid holds no more rows than that); every
// other library, and the main library loaded after another one, comes after the last row.
int32_t BlockBase(forms::VSFlexGrid& grid, const std::string& connName, int32_t mainRow,
                  int32_t count);

// The parts of a row's hidden text, split at "." (connection names hold no point).
std::string DataPart(const std::string& data, int index);

// Removes a row and the rows below it that lie deeper in the outline.
void RemoveRowWithSubtree(forms::VSFlexGrid& grid, int32_t row);

// The tooltip a row shows: its text when the text, indented by its level, needs more room than
// its cell (`extra` twips of room added to the measure), else "".
std::string RowTooltip(const forms::VSFlexGrid& grid, int32_t row, double extra);

}  // namespace brevanto
