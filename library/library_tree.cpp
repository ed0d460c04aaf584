/*
 * Fills a window's outline grid with the open libraries and keeps it usable afterwards.
 * LoadOpenLibraries builds a CSQLTree for each pool connection except the personal one and passes
 * each to a caller-given callback. LoadLibraryBlock reads a tree's node array through LibraryNode,
 * reserves rows with BlockBase, and writes the node rows and then the root row in steps run by a
 * TracedProc. TreePictures caches loaded bitmaps per window so that a cell's picture can be mapped
 * back to its bitmap id. The remaining helpers split a row's hidden text, remove outline subtrees,
 * word refusal messages and decide tooltips.
 */
#include "library/library_tree.h"

#include <cmath>

#include "core/errors/traced.h"
#include "library/stored_kind.h"
#include "platform/forms/flexgrid.h"
#include "platform/win/resource.h"
#include "storage/connection_mdb.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"
#include "storage/globals.h"

namespace brevanto {

void TreePictures::Set(forms::VSFlexGrid& grid, int32_t row, int32_t col, int32_t bitmap) {
  // Bitmap 0 sets an empty picture and caches nothing, so Bitmap later reports 0 for the cell.
  if (bitmap == 0) {
    grid.SetCellPicture(row, col, forms::StdPicture());
    return;
  }
  // Each resource is loaded once, and later calls reuse the same picture. That is what lets Bitmap
  // recognise it by comparison.
  auto it = mPictures.find(bitmap);
  if (it == mPictures.end())
    it = mPictures.emplace(bitmap, forms::StdPicture(win::LoadResPicture(bitmap))).first;
  grid.SetCellPicture(row, col, it->second);
  grid.SetCell(forms::flexcpPictureAlignment, row, col, vb::Variant(forms::flexPicAlignLeftCenter));
}

int32_t TreePictures::Bitmap(const forms::VSFlexGrid& grid, int32_t row, int32_t col) const {
  const forms::StdPicture& picture = grid.CellPicture(row, col);
  if (!picture) return 0;
  // This is a linear search by picture equality, so a picture not set through this instance yields
  // 0.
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
    // The tree is registered under the connection name before it is configured. The callback runs
    // only after the connection and table name are set.
    trees->Add(tree, entry->NameConnect());
    tree->Connection(entry->mConnectMDB());
    tree->TableName("Tree");
    load(entry->NameConnect(), tree->GetNameRootTree(), *tree);
  }
}

int32_t BlockBase(forms::VSFlexGrid& grid, const std::string& connName, int32_t mainRow,
                  int32_t count) {
  int32_t base = grid.Rows();
  // For example, with mainRow 0 and a grid of 1 row, the main library gets base 0 and the kept row
  // is overwritten. With 5 rows, any library gets base 5.
  if (connName == kMainConnectName && grid.Rows() == mainRow + 1) base = mainRow;
  grid.SetRows(base + count);
  return base;
}

namespace {

// The columns of GetNodes, and those GetNodesAndList adds.
constexpr int32_t kNodeId = 0, kNodeName = 1, kNodeDepth = 2, kNodeRoot = 3, kNodeNameObj = 4,
                  kNodeClassObj = 5;

// A text column of a node row: Null or Empty read as "".
std::string TextOf(const vb::Variant& value) {
  return value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
}

}  // namespace

int32_t LibraryNode::Id() const {
  return mNodes(mRow, kNodeId).ToLong();
}

std::string LibraryNode::Name() const {
  return TextOf(mNodes(mRow, kNodeName));
}

int16_t LibraryNode::Depth() const {
  return static_cast<int16_t>(mNodes(mRow, kNodeDepth).ToLong());
}

bool LibraryNode::IsFolder() const {
  return mNodes(mRow, kNodeRoot).ToLong() == 1;
}

const vb::Variant& LibraryNode::NameObj() const {
  return mNodes(mRow, kNodeNameObj);
}

std::string LibraryNode::ClassObj() const {
  return TextOf(mNodes(mRow, kNodeClassObj));
}

void LoadLibraryBlock(TracedProc& proc, CSQLTree& tree, const std::string& connName,
                      const std::string& caption, const std::string& selName, int32_t selId,
                      const LibraryBlockLook& look) {
  forms::VSFlexGrid& grid = look.grid;
  vb::Variant nodes;
  int32_t count = 0;
  int32_t base = 0;
  proc.Run({
      [&] {
        nodes = look.withRecords ? tree.GetNodesAndList() : tree.GetNodes();
        // Extent(1) is the number of node rows. A non-array result gives 0, and the block is then
        // only its root row.
        count = nodes.IsArray() ? nodes.GetArray().Extent(1) : 0;
        grid.SetRedraw(forms::flexRDNone);
      },
      [&] { base = BlockBase(grid, connName, look.mainRow, 1 + count); },
      [&] {
        // With no nodes, the selection and scrolling steps are skipped as well.
        if (count == 0) return;
        const vb::Array& rows = nodes.GetArray();
        for (int32_t k = 0; k < count; ++k) {
          const LibraryNode node(rows, k);
          // The root row sits at base, so node k goes one row later. With base 5 and count 3, the
          // nodes fill rows 6 to 8.
          const int32_t row = base + 1 + k;
          const int32_t nodeId = node.Id();
          const bool folder = node.IsFolder();
          grid.SetRowData(row, nodeId);
          // Node IDs are matched only within the selected library, since the ID alone does not say
          // which library it belongs to.
          if (nodeId == selId && connName == selName) grid.SetRow(row);
          grid.SetTextMatrix(row, 0, node.Name());
          grid.SetRowOutlineLevel(row, node.Depth());
          grid.SetIsSubtotal(row, true);
          // The hidden text starts with the connection name, and DataPart later splits it at its
          // points.
          grid.SetCell(forms::flexcpData, row, 0,
                       connName + std::string(folder ? look.folderKey : look.recordKey));
          if (folder) look.pictures.Set(grid, row, 0, kOpenFolderBitmap);
          if (look.decorate) look.decorate(row, node);
        }
        // A negative Row() means no row is current.
        if (grid.Row() < 0) {
          grid.SetRow(0);
        } else if (connName == selName) {
          grid.SetTopRow(grid.Row());
        }
      },
      [&] {
        // The root row is written after the nodes, into the first row of the block that BlockBase
        // reserved.
        grid.SetTextMatrix(base, 0, caption);
        grid.SetRowData(base, 1);
        grid.SetIsSubtotal(base, true);
        grid.SetRowOutlineLevel(base, 0);
        look.pictures.Set(grid, base, 0, kOpenFolderBitmap);
        grid.SetCell(forms::flexcpData, base, 0, connName + std::string(look.folderKey));
        grid.SetCell(forms::flexcpFontBold, base, 0, true);
      },
      [&] {
        if (look.fitColumn) grid.AutoSize(0, 0, false, 30);
        // Redraw is restored only after every row is written and the column fitted.
        grid.SetRedraw(forms::flexRDDirect);
      },
  });
}

std::string DataPart(const std::string& data, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    // Take "Main.F.12" with index 2. The points at 4 and 6 move start to 7, and the substring to
    // the next point or the end is "12". When there are too few points, the result is "".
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

std::string RefusedNameMessage(const std::string& typed, const std::string& before,
                               const std::string& why) {
  // The blank-name case is checked before `why`, so it wins even when the library gave a reason.
  if (IsBlankNodeName(typed))
    return "The name is empty or only blanks; \"" + before +
           "\" keeps its name. Type a name with a character that is not a blank.";
  if (!why.empty())
    return "The name \"" + typed + "\" was not stored, and \"" + before +
           "\" keeps its name: " + why;
  return "The library did not take the name \"" + typed + "\"; \"" + before + "\" stays.";
}

std::string NotDeletedMessage(const std::string& name, const std::string& why) {
  return "\"" + name + "\" was not deleted, and stays in the library with everything in it: " + why;
}

std::string RowTooltip(const forms::VSFlexGrid& grid, int32_t row, double extra) {
  // The outline takes this much room per level, in twips.
  constexpr double kLevelIndent = 195;
  const std::string& text = grid.TextMatrix(row, 0);
  // For example, text 1000 twips wide at level 1 with no extra needs 1000 + 3 × 195 = 1585, so a
  // column narrower than that shows the text as a tooltip.
  const double needed = std::round(forms::TextWidth(grid.CellFont(row, 0), text) +
                                   (grid.RowOutlineLevel(row) + 2) * kLevelIndent + extra);
  return needed > grid.ColWidth(0) ? text : std::string();
}

}  // namespace brevanto
