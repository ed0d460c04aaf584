// The grid's outline: subtotal rows as nodes, their levels, collapsing and the rows it hides,
// and the walks from a node to its relatives.

#include "platform/forms/flexgrid.h"
#include "platform/vb/error.h"

namespace forms {

using vb::err::kInvalidPropertyValue;

bool VSFlexGrid::IsSubtotal(int32_t row) const {
  CheckRow(row);
  return mRows[static_cast<size_t>(row)].subtotal;
}

void VSFlexGrid::SetIsSubtotal(int32_t row, bool value) {
  CheckRow(row);
  mRows[static_cast<size_t>(row)].subtotal = value;
  Invalidate();
}

int16_t VSFlexGrid::RowOutlineLevel(int32_t row) const {
  CheckRow(row);
  return mRows[static_cast<size_t>(row)].level;
}

void VSFlexGrid::SetRowOutlineLevel(int32_t row, int16_t level) {
  CheckRow(row);
  // Zero is the top level; a negative level raises, and any other level is accepted without a
  // check against neighbouring rows.
  if (level < 0) vb::Raise(kInvalidPropertyValue);
  mRows[static_cast<size_t>(row)].level = level;
  Invalidate();
}

int16_t VSFlexGrid::IsCollapsed(int32_t row) const {
  CheckRow(row);
  return mRows[static_cast<size_t>(row)].collapsed;
}

void VSFlexGrid::SetIsCollapsed(int32_t row, int16_t state) {
  CheckRow(row);
  // States outside the range from expanded to collapsed raise. UpdateVisibility hides a node's
  // child nodes only when it is collapsed, but its ordinary rows whenever it is not expanded.
  if (state < flexOutlineExpanded || state > flexOutlineCollapsed) vb::Raise(kInvalidPropertyValue);
  mRows[static_cast<size_t>(row)].collapsed = state;
  Invalidate();
}

// Row -1 in the events stands for the whole outline, and a cancelled BeforeCollapse changes
// nothing. Nodes below `level` open and the rest close, so with levels 0 to 3, Outline(1) opens
// only the level-0 nodes; ordinary rows keep their state.
void VSFlexGrid::Outline(int16_t level) {
  bool cancel = false;
  BeforeCollapse(-1, level, cancel);
  if (cancel) return;
  for (int32_t r = mFixedRows; r < Rows(); ++r) {
    RowRecord& row = mRows[static_cast<size_t>(r)];
    if (row.subtotal)
      row.collapsed = row.level < level ? flexOutlineExpanded : flexOutlineCollapsed;
  }
  Invalidate();
  AfterCollapse(-1, level);
}

void VSFlexGrid::UpdateVisibility() const {
  // The cache is rebuilt when it is marked dirty or when the row count has changed since it was
  // built, as after AddItem.
  if (!mVisibilityDirty && mOutlineHidden.size() == mRows.size()) return;
  // One pass with the chain of open nodes above the row: each knows whether its child nodes
  // and its ordinary rows are shown.
  struct Open {
    int16_t level;
    bool hideNodes;
    bool hideRows;
  };
  std::vector<Open> chain;
  mOutlineHidden.assign(mRows.size(), false);
  for (int32_t r = mFixedRows; r < Rows(); ++r) {
    const RowRecord& row = mRows[static_cast<size_t>(r)];
    if (row.subtotal) {
      while (!chain.empty() && chain.back().level >= row.level) chain.pop_back();
      bool hidden = !chain.empty() && chain.back().hideNodes;
      mOutlineHidden[static_cast<size_t>(r)] = hidden;
      // Hiding is inherited: under collapsed row 1, expanded row 2 still pushes hideNodes true, so
      // row 3 stays hidden.
      chain.push_back(Open{row.level, hidden || row.collapsed == flexOutlineCollapsed,
                           hidden || row.collapsed != flexOutlineExpanded});
    } else {
      // An ordinary row depends only on the nearest node above it.
      mOutlineHidden[static_cast<size_t>(r)] = !chain.empty() && chain.back().hideRows;
    }
  }
  mVisibilityDirty = false;
}

bool VSFlexGrid::RowHidden(int32_t row) const {
  CheckRow(row);
  UpdateVisibility();
  return mRows[static_cast<size_t>(row)].hidden || mOutlineHidden[static_cast<size_t>(row)];
}

void VSFlexGrid::SetRowHidden(int32_t row, bool hidden) {
  CheckRow(row);
  // Only the row's own flag changes, and RowHidden ors it with the outline's.
  mRows[static_cast<size_t>(row)].hidden = hidden;
}

// Callers pass an in-range row. A node's parent is the nearest node above it with a lower level,
// and an ordinary row's parent is the nearest node above at any level; -1 when there is none.
int32_t VSFlexGrid::ParentOf(int32_t row) const {
  if (row < mFixedRows) return -1;
  const RowRecord& self = mRows[static_cast<size_t>(row)];
  for (int32_t r = row - 1; r >= mFixedRows; --r) {
    const RowRecord& other = mRows[static_cast<size_t>(r)];
    if (other.subtotal && (!self.subtotal || other.level < self.level)) return r;
  }
  return -1;
}

// Returns one past the node's last descendant, where the next node at its level or above ends it.
// Row 1 at level 1 spans rows 2 to 5 and returns 6, and an ordinary row returns row + 1.
int32_t VSFlexGrid::SubtreeEnd(int32_t row) const {
  const RowRecord& node = mRows[static_cast<size_t>(row)];
  if (!node.subtotal) return row + 1;
  int32_t r = row + 1;
  while (r < Rows()) {
    const RowRecord& other = mRows[static_cast<size_t>(r)];
    if (other.subtotal && other.level <= node.level) break;
    ++r;
  }
  return r;
}

// The last direct child of `parent` (-1: of no parent, the top rows) before row `before`.
int32_t VSFlexGrid::LastChildOf(int32_t parent, int32_t before) const {
  // A node is a direct child when no node between the parent and it has a lower level; an
  // ordinary row is one when no node stands between the parent and it.
  int32_t found = -1;
  // A node counts when its level is no higher than every node seen since the parent, so for parent
  // 0 before row 8, levels 1,2,3,3,2,1,2 leave row 6.
  int32_t lowest = INT32_MAX;
  bool sawNode = false;
  for (int32_t r = parent >= 0 ? parent + 1 : mFixedRows; r < before; ++r) {
    const RowRecord& row = mRows[static_cast<size_t>(r)];
    if (row.subtotal) {
      if (row.level <= lowest) found = r;
      lowest = std::min<int32_t>(lowest, row.level);
      sawNode = true;
    } else if (!sawNode) {
      found = r;
    }
  }
  return found;
}

int32_t VSFlexGrid::FirstRootRow() const {
  return Rows() > mFixedRows ? mFixedRows : -1;
}

int32_t VSFlexGrid::GetNodeRow(int32_t row, int16_t relation) const {
  CheckRow(row);
  if (row < mFixedRows) return -1;
  const RowRecord& self = mRows[static_cast<size_t>(row)];
  switch (relation) {
    case flexNTRoot: {
      int32_t r = row;
      for (int32_t p = ParentOf(r); p >= 0; p = ParentOf(r)) r = p;
      return r;
    }
    case flexNTParent:
      return ParentOf(row);
    case flexNTFirstChild:
      if (!self.subtotal) return -1;
      return row + 1 < SubtreeEnd(row) ? row + 1 : -1;
    case flexNTLastChild:
      if (!self.subtotal) return -1;
      return LastChildOf(row, SubtreeEnd(row));
    case flexNTFirstSibling: {
      int32_t p = ParentOf(row);
      return p >= 0 ? p + 1 : FirstRootRow();
    }
    case flexNTLastSibling: {
      int32_t p = ParentOf(row);
      return p >= 0 ? LastChildOf(p, SubtreeEnd(p)) : LastChildOf(-1, Rows());
    }
    case flexNTNextSibling: {
      int32_t p = ParentOf(row);
      // INT32_MIN lets any node after a root's subtree count as its sibling.
      int32_t parentLevel = p >= 0 ? mRows[static_cast<size_t>(p)].level : INT32_MIN;
      int32_t r = SubtreeEnd(row);
      if (r >= Rows()) return -1;
      const RowRecord& next = mRows[static_cast<size_t>(r)];
      // Row 2 (level 2, parent level 1) ends its subtree at row 5, also level 2, so 5 is next;
      // from row 5 the end is row 6 at level 1, so -1.
      if (!next.subtotal) return self.subtotal ? -1 : r;
      return next.level > parentLevel ? r : -1;
    }
    case flexNTPreviousSibling:
      // Row 8 has no parent, so the last root before it, row 0, is returned.
      return LastChildOf(ParentOf(row), row);
    default:
      vb::Raise(kInvalidPropertyValue);
  }
}

}  // namespace forms
