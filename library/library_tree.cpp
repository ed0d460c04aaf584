#include "library/library_tree.h"

#include <cmath>

#include "library/stored_kind.h"
#include "platform/forms/flexgrid.h"
#include "platform/win/resource.h"
#include "storage/connection_mdb.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "storage/globals.h"

namespace brevanto {

void TreePictures::Set(forms::VSFlexGrid& grid, int32_t row, int32_t col, int32_t bitmap) {
  if (bitmap == 0) {
    grid.SetCellPicture(row, col, forms::StdPicture());
    return;
  }
  auto it = mPictures.find(bitmap);
  if (it == mPictures.end())
    it = mPictures.emplace(bitmap, forms::StdPicture(win::LoadResPicture(bitmap))).first;
  grid.SetCellPicture(row, col, it->second);
  grid.SetCell(forms::flexcpPictureAlignment, row, col, vb::Variant(forms::flexPicAlignLeftCenter));
}

int32_t TreePictures::Bitmap(const forms::VSFlexGrid& grid, int32_t row, int32_t col) const {
  const forms::StdPicture& picture = grid.CellPicture(row, col);
  if (!picture) return 0;
  for (const auto& [bitmap, loaded] : mPictures)
    if (loaded == picture) return bitmap;
  return 0;
}

void TreePictures::ShowFolderState(forms::VSFlexGrid& grid, int32_t row, int32_t col,
                                   int16_t state) {
  Set(grid, row, col,
      state == forms::flexOutlineCollapsed ? kClosedFolderBitmap : kOpenFolderBitmap);
}

void LoadOpenLibraries(
    std::unique_ptr<CSQLTrees>& trees,
    const std::function<void(const std::string& connName, const std::string& caption,
                             CSQLTree& tree)>& load) {
  trees = std::make_unique<CSQLTrees>();
  for (const cConnectionMDBs::Item& entry : gConnectionMDBs->NewEnum()) {
    if (entry->NameConnect() == kPersonalConnectName) continue;
    auto tree = std::make_shared<CSQLTree>();
    trees->Add(tree, entry->NameConnect());
    tree->Connection(entry->mConnectMDB());
    tree->TableName("Tree");
    load(entry->NameConnect(), tree->GetNameRootTree(), *tree);
  }
}

int32_t BlockBase(forms::VSFlexGrid& grid, const std::string& connName, int32_t mainRow,
                  int32_t count) {
  int32_t base = grid.Rows();
  if (connName == kMainConnectName && grid.Rows() == mainRow + 1) base = mainRow;
  grid.SetRows(base + count);
  return base;
}

std::string DataPart(const std::string& data, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = data.find('.', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return data.substr(start, data.find('.', start) - start);
}

void RemoveRowWithSubtree(forms::VSFlexGrid& grid, int32_t row) {
  const int16_t level = grid.RowOutlineLevel(row);
  grid.RemoveItem(row);
  while (row < grid.Rows() && grid.RowOutlineLevel(row) > level) grid.RemoveItem(row);
}

std::string RowTooltip(const forms::VSFlexGrid& grid, int32_t row, double extra) {
  // The outline takes this much room per level, in twips.
  constexpr double kLevelIndent = 195;
  const std::string& text = grid.TextMatrix(row, 0);
  const double needed = std::round(forms::TextWidth(grid.CellFont(row, 0), text) +
                                   (grid.RowOutlineLevel(row) + 2) * kLevelIndent + extra);
  return needed > grid.ColWidth(0) ? text : std::string();
}

}  // namespace brevanto
