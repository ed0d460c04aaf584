#pragma once
// What the library's three windows share in showing the open libraries as an outline tree: one
// CSQLTree per library of the pool (the personal database left out), each library's block of
// rows in the grid, filled from its tree, and the tree pictures.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/vb/variant.h"

namespace forms {
class VSFlexGrid;
}

namespace brevanto {

class CSQLTree;
class CSQLTrees;
class TracedProc;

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

// One node of a library as CSQLTree::GetNodes or GetNodesAndList give it: a row of their array.
class LibraryNode {
 public:
  LibraryNode(const vb::Array& nodes, int32_t row) : mNodes(nodes), mRow(row) {}
  int32_t Id() const;
  std::string Name() const;
  int16_t Depth() const;
  bool IsFolder() const;
  // The record's component name and kind (GetNodesAndList only): Empty without a List row, Null
  // where the row holds Null; the kind read as "" then.
  const vb::Variant& NameObj() const;
  std::string ClassObj() const;

 private:
  const vb::Array& mNodes;
  int32_t mRow;
};

// What a window makes of a library's block beyond what every tree window shows.
struct LibraryBlockLook {
  forms::VSFlexGrid& grid;
  TreePictures& pictures;
  // The row kept for the main library (see BlockBase).
  int32_t mainRow = 0;
  // The nodes come with their records' component columns (GetNodesAndList).
  bool withRecords = false;
  // Column 0 is fitted to its contents, plus 30 twips, once the block is written.
  bool fitColumn = false;
  // A row's hidden text after the connection name: for a folder (the root row is one), for a
  // record.
  std::string_view folderKey = {};
  std::string_view recordKey = {};
  // Shows what the window adds to a node's row, when given.
  std::function<void(int32_t row, const LibraryNode& node)> decorate = {};
};

// Appends one library's block to the window's grid, as the body of the window's traced procedure
// `proc`: a row per node of `tree` (row data its ID, its name, its depth as outline level, an
// open folder on a folder), then the root row at the block's start (the caption in bold, row
// data 1, an open folder). The row of node `selId` becomes current when `connName` is `selName`;
// once the nodes are written, the first row is made current when none is, or else, in the
// library `selName`, the current row is scrolled to the top. Drawing is suspended meanwhile.
void LoadLibraryBlock(TracedProc& proc, CSQLTree& tree, const std::string& connName,
                      const std::string& caption, const std::string& selName, int32_t selId,
                      const LibraryBlockLook& look);

// The parts of a row's hidden text, split at "." (connection names hold no point).
std::string DataPart(const std::string& data, int index);

// Removes a row and the rows below it that lie deeper in the outline.
void RemoveRowWithSubtree(forms::VSFlexGrid& grid, int32_t row);

// What a window says when the library did not take the name typed into a row's cell, `before`
// staying: why, when the name is empty or only blanks, and what to type; else the library's own
// words `why` (a disk error names the file, the cause and what to do).
std::string RefusedNameMessage(const std::string& typed, const std::string& before,
                               const std::string& why = {});

// What a window says when the library did not delete the row's node, which stays with its row:
// the library's own words `why`.
std::string NotDeletedMessage(const std::string& name, const std::string& why);

// The tooltip a row shows: its text when the text, indented by its level, needs more room than
// its cell (`extra` twips of room added to the measure), else "".
std::string RowTooltip(const forms::VSFlexGrid& grid, int32_t row, double extra);

}  // namespace brevanto
