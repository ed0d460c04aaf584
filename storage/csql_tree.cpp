#include "storage/csql_tree.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/errors/traced.h"
#include "platform/vb/error.h"

namespace brevanto {
namespace {

using ado::adCmdText;
using ado::adLockOptimistic;
using ado::adOpenDynamic;
using ado::adOpenStatic;
using ado::adOptionUnspecified;
using ado::adStateOpen;

// The class has no numbered errors of its own to pass on: any failure of a member is raised as
// the component failure, with the member named in the source.
constexpr ClassErrors MemberErrors(std::string_view source) {
  return {.source = source,
          .failureBlock = CSQLTree::kErrorBlock,
          .failureDescription = "CSQLTree component failure"};
}

// The library a member of the tree worked on, for its failure's description: the file of the
// tree's connection ("" without one).
auto InLibrary(const CSQLTree& tree) {
  return [&tree] {
    std::string file;
    if (tree.Connection())
      ResumeNext([&] { file = tree.Connection()->Properties("Data Source").Value.ToString(); });
    return file.empty() ? file : "in the library '" + file + "'";
  };
}

ado::RecordsetPtr Run(const ado::CommandPtr& command, std::vector<vb::Variant> values) {
  if (!command) vb::Raise(vb::err::kObjectVariableNotSet);
  return command->Execute(values);
}

int32_t LongField(const ado::RecordsetPtr& rs, const char* name) {
  return rs->Fields(name).Value().ToLong();
}

std::string Num(int32_t value) {
  return std::to_string(value);
}

}  // namespace

CSQLTree::CSQLTree() = default;

CSQLTree::~CSQLTree() = default;

void CSQLTree::TableName(const std::string& sTableName) {
  mTableName = sTableName;
  PrepareCommands();
}

ado::CommandPtr CSQLTree::MakeCommand(const std::string& text) const {
  auto command = std::make_shared<ado::Command>();
  command->SetActiveConnection(mConnection);
  command->SetCommandType(adCmdText);
  command->SetPrepared(true);
  command->SetCommandText(text);
  return command;
}

void CSQLTree::PrepareCommands() {
  if (!mConnection) return;
  ResumeNext([&] {
    if (mConnection->State() != adStateOpen) mConnection->Open("", "", "", adOptionUnspecified);
  });
  const std::string& t = mTableName;
  // A node is added and renamed by its own statements, so that neither reads the rest of the
  // tree: their cost does not grow with the library.
  mCmdInsertNode =
      MakeCommand("INSERT INTO " + t + " (Name, lft, rgt, Root) VALUES (@Name, @lft, @rgt, @Root)");
  mCmdNodeAt = MakeCommand("SELECT ID FROM " + t + " WHERE lft = @lft");
  mCmdRenameNode = MakeCommand("UPDATE " + t + " SET Name = @Name WHERE ID = @ID");
  mCmdSelectNode = MakeCommand("SELECT ID, Name, lft, rgt, Root FROM " + t + " WHERE ID = @ItemID");
  mCmdSelectFolder =
      MakeCommand("SELECT ID, Name, lft, rgt, Root FROM " + t + " WHERE (ID = @ItemID And Root=1)");
  mCmdShiftLft = MakeCommand("UPDATE " + t + " SET lft = lft + @Gap WHERE lft >= @NewLeft");
  mCmdShiftRgt = MakeCommand("UPDATE " + t + " SET rgt = rgt + @Gap WHERE rgt >= @NewLeft");
  mCmdDeleteSubtree = MakeCommand("DELETE FROM " + t + " WHERE lft BETWEEN @Lft AND @Rgt");
  mCmdLevel = MakeCommand(
      "SELECT Count(P2.ID) AS indentation, P1.ID AS tmpID FROM Tree AS P1, tree AS P2 "
      "WHERE (((P1.lft) Between P2.lft And P2.rgt)) "
      "GROUP BY P1.ID "
      "Having (((P1.Id) = @Id)) ORDER BY P1.ID");
  mCmdShiftSubtree = MakeCommand("UPDATE " + t +
                                 " SET lft = lft + @Con , rgt= rgt + @Con WHERE ( lft Between "
                                 "@Start And @End )");
  mCmdShiftLftRange =
      MakeCommand("UPDATE " + t + " SET lft = lft + @Con WHERE ( lft Between @Start And @End )");
  mCmdShiftRgtRange =
      MakeCommand("UPDATE " + t + " SET rgt= rgt + @Con WHERE ( rgt Between @Start And @End )");
}

CSQLTree::Neighbour CSQLTree::ReadNeighbour(const std::string& sql) const {
  auto rs = OpenQuery(sql, adOpenStatic);
  Neighbour result;
  if (!rs->Eof()) result = {LongField(rs, "ReturnID"), LongField(rs, "LevelOut")};
  rs->Close();
  return result;
}

int32_t CSQLTree::SecondReturnID(const std::string& sql) const {
  auto rs = OpenQuery(sql, adOpenStatic);
  int32_t id = 0;
  if (rs->RecordCount() >= 2) {
    rs->MoveFirst();
    rs->MoveNext();
    id = LongField(rs, "ReturnID");
  }
  rs->Close();
  return id;
}

ado::RecordsetPtr CSQLTree::OpenQuery(const std::string& sql, ado::CursorTypeEnum cursor) const {
  if (!mConnection) vb::Raise(vb::err::kObjectVariableNotSet);
  auto rs = std::make_shared<ado::Recordset>();
  rs->Open(sql, mConnection, cursor, adLockOptimistic, adOptionUnspecified);
  return rs;
}

void CSQLTree::RunAtomically(const ado::ConnectionPtr& conn, const std::function<void()>& change) {
  if (!conn) vb::Raise(vb::err::kObjectVariableNotSet);
  conn->BeginTrans();
  try {
    change();
    conn->CommitTrans();
  } catch (const vb::Error&) {
    ResumeNext([&] { conn->RollbackTrans(); });
    throw;
  }
}

ado::ConnectionPtr CSQLTree::CommandConnection() const {
  return mCmdShiftLft ? mCmdShiftLft->ActiveConnection() : nullptr;
}

// ---- Adding, renaming, deleting -------------------------------------------------------------

int32_t CSQLTree::AddNode(const std::string& sName, int32_t Parent, int32_t Before, int32_t After,
                          int32_t TreeRoot) {
  int32_t newId = 0;
  mLastAddFailure.clear();
  try {
    RunAtomically(CommandConnection(), [&] {
      int32_t anchor = Parent > 0 ? Parent : Before > 0 ? Before : After < 1 ? 1 : After;
      bool sibling = Parent <= 0 && (Before > 0 || After >= 1);
      auto rs = Run(mCmdSelectFolder, {anchor});
      int32_t left = 0;
      if (!rs->Eof()) {
        int32_t lft = LongField(rs, "lft");
        int32_t rgt = LongField(rs, "rgt");
        if (Parent > 0) {
          left = TreeRoot == 1 ? lft + 1 : rgt;
        } else if (Before > 0) {
          left = lft;
        } else {
          left = After < 1 ? rgt : rgt + 1;
        }
        // The top node has no siblings: a node beside it would lie outside the tree.
        if (sibling && lft == 1) left = 0;
      }
      rs->Close();
      if (left == 0) return;

      Run(mCmdShiftLft, {2, left});
      Run(mCmdShiftRgt, {2, left});
      Run(mCmdInsertNode, {sName, left, left + 1, TreeRoot});
      // Its left bound is its own: the shift moved every other one at or past it.
      auto added = Run(mCmdNodeAt, {left});
      if (added->Eof()) vb::Raise(vb::err::kInvalidProcedureCall);
      newId = LongField(added, "ID");
      added->Close();
    });
  } catch (const vb::Error& e) {
    newId = 0;
    mLastAddFailure = e.Description();
  }
  return newId;
}

int32_t CSQLTree::AddRecord(const std::string& sName, int32_t Parent, const ListColumns& columns) {
  return Guarded(MemberErrors("Brevantix.CSQLTree.AddRecord"), InLibrary(*this), [&] {
    int32_t newId = 0;
    RunAtomically(CommandConnection(), [&] {
      newId = AddNode(sName, Parent, 0, 0, 0);
      if (newId != 0) return SetListColumns(newId, columns);
      // The library's own words, or the folder that is not there.
      vb::Raise(vb::err::kInvalidProcedureCall,
                !mLastAddFailure.empty()
                    ? mLastAddFailure
                    : "the record \"" + sName + "\" has no folder " + Num(Parent) + " to go into");
    });
    return newId;
  });
}

void CSQLTree::DeleteNode(int32_t NodeID) {
  // A tree whose commands were never built (its table named before its connection) has nothing
  // to delete with.
  if (!mCmdSelectNode) return;
  // A delete the library did not take is told: the window would otherwise drop the rows of
  // records that are still there.
  Guarded(MemberErrors("Brevantix.CSQLTree.DeleteNode"), InLibrary(*this), [&] {
    RunAtomically(CommandConnection(), [&] {
      auto rs = Run(mCmdSelectNode, {NodeID});
      if (rs->Eof()) return;
      int32_t left = LongField(rs, "lft");
      int32_t right = LongField(rs, "rgt");
      rs->Close();
      // Deleting the top node would leave a library nothing can be added to.
      if (left == 1) return;
      int32_t width = right - left + 1;
      Run(mCmdDeleteSubtree, {left, right});
      Run(mCmdShiftLft, {-width, left});
      Run(mCmdShiftRgt, {-width, left});
    });
  });
}

bool IsBlankNodeName(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::string_view(" \t\r\n\v\f").find(name[i]) != std::string_view::npos) continue;
    // U+00A0, the no-break space of Windows-1252 (0xA0), in UTF-8.
    if (name.substr(i, 2) == "\xC2\xA0") {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

bool CSQLTree::UpdateNodeName(int32_t NodeID, const std::string& sNewName) {
  mLastRenameFailure.clear();
  if (IsBlankNodeName(sNewName)) return false;
  try {
    Run(mCmdRenameNode, {sNewName, NodeID});
    return true;
  } catch (const vb::Error& e) {
    mLastRenameFailure = e.Description();
    return false;
  }
}

// ---- Private queries ------------------------------------------------------------------------

int32_t CSQLTree::LevelNode(int32_t id) {
  return Guarded(MemberErrors("Brevantix.CSQLTree.LevelNode"), InLibrary(*this), [&] {
    auto rs = Run(mCmdLevel, {id});
    int32_t level = rs->Eof() ? 0 : LongField(rs, "indentation");
    rs->Close();
    return level;
  });
}

// The neighbour queries test the node's ID in WHERE rather than after the grouping, so that the
// engine counts the depth of that one row instead of every row of the tree.
CSQLTree::Neighbour CSQLTree::LevelNodeDown(int32_t id, int32_t kind) {
  return Guarded(MemberErrors("Brevantix.CSQLTree.LevelNodeDown"), InLibrary(*this), [&] {
    return ReadNeighbour(
        "SELECT Count(P2.ID) AS LevelOut, P1.ID AS ReturnID FROM Tree AS P1, tree AS P2 "
        "WHERE (P1.lft Between P2.lft And P2.rgt) "
        "AND ((P1.ID=( SELECT P3.ID FROM Tree As P3 Where (P3.lft = (SELECT P5.rgt+1 FROM Tree "
        "as P5  WHERE (P5.ID= " +
        Num(id) + " And P5.Root= " + Num(kind) + " ))  And P3.Root= " + Num(kind) +
        "  ) ))) "
        "GROUP BY P1.ID "
        "ORDER BY P1.ID");
  });
}

CSQLTree::Neighbour CSQLTree::LevelNodeUp(int32_t id, int32_t kind) {
  return Guarded(MemberErrors("Brevantix.CSQLTree.LevelNodeUp"), InLibrary(*this), [&] {
    return ReadNeighbour(
        "SELECT Count(P2.ID) AS LevelOut, P1.ID AS ReturnID FROM Tree AS P1, tree AS P2 "
        "WHERE (((P1.lft) Between [P2].[lft] And [P2].[rgt])) "
        "AND (((P1.ID)=(SELECT P3.ID FROM Tree As P3 Where (P3.rgt = (SELECT P5.lft-1 FROM Tree "
        "as P5  WHERE (P5.ID= " +
        Num(id) + " )) And P3.Root=" + Num(kind) +
        " ) ))) "
        "GROUP BY P1.ID "
        "ORDER BY P1.ID");
  });
}

CSQLTree::Bounds CSQLTree::GetNodeID(int32_t id) {
  return Guarded(MemberErrors("Brevantix.CSQLTree.GetNodeID"), InLibrary(*this), [&] {
    auto rs = OpenQuery("SELECT ID, lft, rgt FROM Tree WHERE (ID=" + Num(id) + ")", adOpenStatic);
    Bounds result;
    if (!rs->Eof()) result = {LongField(rs, "lft"), LongField(rs, "rgt")};
    rs->Close();
    return result;
  });
}

int32_t CSQLTree::GetParentID(int32_t id) {
  return Guarded(MemberErrors("Brevantix.CSQLTree.GetParentID"), InLibrary(*this), [&] {
    return SecondReturnID(
        "SELECT P2.ID AS ReturnID FROM Tree AS P1, Tree AS P2 "
        "WHERE ((P1.lft Between P2.lft And P2.rgt) AND P1.ID=" +
        Num(id) + " ) ORDER BY P2.lft DESC");
  });
}

int32_t CSQLTree::GetChildrenID(int32_t id) {
  return Guarded(MemberErrors("Brevantix.CSQLTree.GetChildrenID"), InLibrary(*this), [&] {
    return SecondReturnID(
        "SELECT P2.ID AS ReturnID FROM Tree AS P1, Tree AS P2 "
        "WHERE ((P2.lft Between P1.lft And P1.rgt) AND (P1.ID=" +
        Num(id) + ") AND (P2.Root=1)) ORDER BY P2.lft");
  });
}

// ---- Moves ----------------------------------------------------------------------------------

void CSQLTree::Shift(int32_t by, int32_t from, int32_t to) {
  Run(mCmdShiftSubtree, {by, from, to});
}

void CSQLTree::ShiftL(int32_t by, int32_t from, int32_t to) {
  Run(mCmdShiftLftRange, {by, from, to});
}

void CSQLTree::ShiftR(int32_t by, int32_t from, int32_t to) {
  Run(mCmdShiftRgtRange, {by, from, to});
}

int32_t CSQLTree::Park(const Bounds& node, int32_t upTo) {
  const int32_t width = node.rgt - node.lft + 1;
  Shift(kParkingOffset, node.lft, node.rgt);
  ShiftL(-width, node.lft, upTo);
  ShiftR(-width, node.lft, upTo);
  return width;
}

void CSQLTree::Unpark(const Bounds& node, int32_t width, int32_t at, int32_t upTo) {
  ShiftL(width, at, upTo);
  ShiftR(width, at, upTo);
  Shift(at - (node.lft + kParkingOffset), node.lft + kParkingOffset, node.rgt + kParkingOffset);
}

int32_t CSQLTree::KindOf(int32_t id) {
  auto rs = Run(mCmdSelectNode, {id});
  int32_t kind = rs->Eof() ? -1 : LongField(rs, "Root");
  rs->Close();
  return kind;
}

// A move is refused when the node is not of the kind the caller names (a folder moved as a
// record would leave its contents parked), or when the tree is too large for the parking offset
// to lie beyond every bound.
bool CSQLTree::Movable(int32_t id, int32_t kind) {
  if (KindOf(id) != kind) return false;
  return GetNodeID(1).rgt < kParkingOffset;
}

void CSQLTree::MoveUpNode(int32_t myID, int32_t CurrentRoot) {
  ChangePlaces(myID, CurrentRoot, Side::Before);
}

void CSQLTree::MoveDownNode(int32_t myID, int32_t CurrentRoot) {
  ChangePlaces(myID, CurrentRoot, Side::After);
}

// The node's range is parked beyond every bound, the sibling's range moves by the node's width
// into the place the node leaves, and the parked range comes back by the sibling's width on the
// other side.
void CSQLTree::ChangePlaces(int32_t myID, int32_t CurrentRoot, Side side) {
  try {
    RunAtomically(CommandConnection(), [&] {
      if (!Movable(myID, CurrentRoot)) return;
      int32_t level = LevelNode(myID);
      Neighbour sibling =
          side == Side::Before ? LevelNodeUp(myID, CurrentRoot) : LevelNodeDown(myID, CurrentRoot);
      if (sibling.level != level) return;
      Bounds node = GetNodeID(myID);
      Bounds other = GetNodeID(sibling.id);
      const int32_t toward = side == Side::Before ? 1 : -1;
      Shift(kParkingOffset, node.lft, node.rgt);
      Shift(toward * (node.rgt - node.lft + 1), other.lft, other.rgt);
      Shift(-toward * (other.rgt - other.lft + 1) - kParkingOffset, node.lft + kParkingOffset,
            node.rgt + kParkingOffset);
    });
  } catch (const vb::Error&) {
  }
}

void CSQLTree::MoveLeftNode(int32_t myID, int32_t CurrentRoot) {
  try {
    RunAtomically(CommandConnection(), [&] {
      if (!Movable(myID, CurrentRoot)) return;
      int32_t parent = GetParentID(myID);
      int32_t grand = GetParentID(parent);
      if (grand < 1) return;
      const Bounds node = GetNodeID(myID);
      const int32_t width = Park(node, GetNodeID(grand).rgt);
      // A folder goes first among the grandparent's children, a record last.
      const Bounds g = GetNodeID(grand);
      Unpark(node, width, CurrentRoot == 1 ? g.lft + 1 : g.rgt, g.rgt);
    });
  } catch (const vb::Error&) {
  }
}

void CSQLTree::MoveRightNode(int32_t myID, int32_t CurrentRoot) {
  Guarded(MemberErrors("Brevantix.CSQLTree.MoveRightNode"), InLibrary(*this), [&] {
    RunAtomically(CommandConnection(), [&] {
      int32_t parent = GetParentID(myID);
      int32_t folder = GetChildrenID(parent);
      if (folder == myID || folder < 1) return;
      if (!Movable(myID, CurrentRoot)) return;
      const Bounds node = GetNodeID(myID);
      const int32_t width = Park(node, GetNodeID(parent).rgt);
      // A folder goes first among the folder's children, a record last.
      const Bounds f = GetNodeID(folder);
      Unpark(node, width, CurrentRoot == 1 ? f.lft + 1 : f.rgt, GetNodeID(parent).rgt);
    });
  });
}

// ---- Tree reads -----------------------------------------------------------------------------

// The depth of a node is the number of rows whose range holds its lft. It is counted from the
// bounds read in one pass (rows whose range holds x: those starting at or before x less those
// ending before it), which gives every node's depth in display order without a self-join of the
// table, whose cost grows with the square of its rows on this engine.
std::vector<CSQLTree::Node> CSQLTree::ReadWithDepth(const std::string& sql, ado::RecordsetPtr& rs) {
  std::vector<Node> nodes;
  rs = OpenQuery(sql, adOpenStatic);
  nodes.reserve(static_cast<size_t>(rs->RecordCount()));
  // The fields are found by name once: a read of the whole library takes every row.
  const ado::Field& id = rs->Fields("ID");
  const ado::Field& lft = rs->Fields("lft");
  const ado::Field& rgt = rs->Fields("rgt");
  for (int32_t row = 1; !rs->Eof(); rs->MoveNext(), ++row) {
    nodes.push_back({row, id.Value().ToLong(), lft.Value().ToLong(), rgt.Value().ToLong(), 0});
  }
  std::vector<int32_t> starts, ends;
  for (const Node& n : nodes) {
    if (n.lft > n.rgt) continue;  // a range that holds nothing
    starts.push_back(n.lft);
    ends.push_back(n.rgt);
  }
  std::sort(starts.begin(), starts.end());
  std::sort(ends.begin(), ends.end());
  for (Node& n : nodes) {
    auto startedBy = std::upper_bound(starts.begin(), starts.end(), n.lft) - starts.begin();
    auto endedBefore = std::lower_bound(ends.begin(), ends.end(), n.lft) - ends.begin();
    n.depth = static_cast<int32_t>(startedBy - endedBefore);
  }
  // A row inside no range at all, its own included, has no depth and is not part of the tree.
  std::erase_if(nodes, [](const Node& n) { return n.depth < 1; });
  return nodes;
}

vb::Variant CSQLTree::ReadNodes(int columns) {
  std::vector<Node> nodes;
  ado::RecordsetPtr rs;
  try {
    nodes =
        ReadWithDepth("SELECT ID, Name, lft, rgt, Root FROM " + mTableName + " ORDER BY lft", rs);
    auto count = static_cast<int32_t>(nodes.size());
    if (count < 2) return {};
    vb::Array table(0, count - 2, 0, columns - 1);
    const ado::Field& id = rs->Fields("ID");
    const ado::Field& name = rs->Fields("Name");
    const ado::Field& root = rs->Fields("Root");
    int32_t row = 0;
    for (const Node& n : nodes) {
      if (row > count - 2) break;
      if (n.id <= 1) continue;
      rs->SetAbsolutePosition(n.row);
      table(row, 0) = id.Value();
      table(row, 1) = name.Value();
      table(row, 2) = vb::Variant(n.depth - 1);
      table(row, 3) = root.Value();
      ++row;
    }
    rs->Close();
    return vb::Variant(std::move(table));
  } catch (const vb::Error&) {
    return {};
  }
}

vb::Variant CSQLTree::GetNodes() {
  try {
    return ReadNodes(4);
  } catch (const vb::Error&) {
    return {};
  }
}

vb::Variant CSQLTree::GetNodesAndList() {
  vb::Variant result;
  try {
    result = ReadNodes(6);
  } catch (const vb::Error&) {
    return {};
  }
  if (!result.IsArray()) return result;
  try {
    auto rs = OpenQuery("SELECT Id, NameObj, ClassObj From List ORDER BY Id", adOpenStatic);
    vb::Array& table = result.GetArray();
    std::unordered_map<int32_t, int32_t> rowOfId;
    for (int32_t row = table.UBound(1); row >= 0; --row) {
      if (!table(row, 0).IsEmpty()) rowOfId[table(row, 0).ToLong()] = row;
    }
    const ado::Field& idField = rs->Fields("Id");
    const ado::Field& nameObj = rs->Fields("NameObj");
    const ado::Field& classObj = rs->Fields("ClassObj");
    for (; !rs->Eof(); rs->MoveNext()) {
      int32_t id = idField.Value().ToLong();
      if (id <= 1) continue;
      auto found = rowOfId.find(id);
      if (found == rowOfId.end()) continue;
      table(found->second, 4) = nameObj.Value();
      table(found->second, 5) = classObj.Value();
    }
    rs->Close();
  } catch (const vb::Error&) {
  }
  return result;
}

// The rows inside the node's range with their depth counted within that range: the node itself
// has depth 1 and its direct children depth 2.
vb::Variant CSQLTree::GetNodesForParent(int32_t ParentID) {
  try {
    Bounds parent;
    auto rs = OpenQuery("SELECT lft, rgt FROM " + mTableName + " WHERE ID = " + Num(ParentID),
                        adOpenStatic);
    if (!rs->Eof()) parent = {LongField(rs, "lft"), LongField(rs, "rgt")};
    rs->Close();
    if (parent.lft == 0 && parent.rgt == 0) return {};
    ado::RecordsetPtr children;
    std::vector<Node> nodes =
        ReadWithDepth("SELECT ID, Name, lft, rgt, Root FROM " + mTableName + " WHERE lft BETWEEN " +
                          Num(parent.lft) + " AND " + Num(parent.rgt) + " ORDER BY lft",
                      children);
    std::erase_if(nodes, [](const Node& n) { return n.depth != 2; });
    auto count = static_cast<int32_t>(nodes.size());
    if (count < 1) return {};
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Node& a, const Node& b) { return a.id < b.id; });
    vb::Array table(0, count - 1, 0, 2);
    for (int32_t row = 0; row < count; ++row) {
      const Node& n = nodes[static_cast<size_t>(row)];
      children->SetAbsolutePosition(n.row);
      table(row, 0) = children->Fields("ID").Value();
      table(row, 1) = children->Fields("Name").Value();
      table(row, 2) = vb::Variant(n.depth - 1);
    }
    children->Close();
    return vb::Variant(std::move(table));
  } catch (const vb::Error&) {
    return {};
  }
}

std::string CSQLTree::GetNameRootTree() {
  std::string caption = "User Database";
  try {
    auto rs = OpenQuery("SELECT Name FROM NameMDB", adOpenStatic);
    if (!rs->Bof() && !rs->Eof()) {
      const vb::Variant& name = rs->Fields("Name").Value();
      if (!name.IsNull()) caption = name.ToString();
    }
    rs->Close();
  } catch (const vb::Error&) {
  }
  return caption;
}

// ---- Records --------------------------------------------------------------------------------

bool CSQLTree::GetRecordsetFromList(int32_t id, std::string& Text, std::string& TitleObj,
                                    std::string& TextObj, std::string& CompObj,
                                    std::string& NameObj, std::string& ClassObj,
                                    std::string& TextUserNotes) {
  bool result = false;
  try {
    auto rs = OpenQuery("Select * From List WHERE Id=" + Num(id), adOpenDynamic);
    if (rs->Bof() || rs->Eof()) {
      for (std::string* out :
           {&Text, &TitleObj, &TextObj, &CompObj, &NameObj, &ClassObj, &TextUserNotes}) {
        out->clear();
      }
    } else {
      auto column = [&](const char* name) {
        const vb::Variant& value = rs->Fields(name).Value();
        return value.IsNull() ? std::string() : value.ToString();
      };
      Text = column("Text");
      TitleObj = column("TitleObj");
      TextObj = column("TextObj");
      CompObj = column("CompObj");
      NameObj = column("NameObj");
      ClassObj = column("ClassObj");
      TextUserNotes = column("TextUserNotes");
      result = true;
    }
    rs->Close();
  } catch (const vb::Error& e) {
    ShowErrorMessage(e.Description());
    vb::Err().Clear();
  }
  return result;
}

bool CSQLTree::CheckIdTableList(int32_t id) {
  return Guarded(MemberErrors("Brevantix.CSQLTree.CheckIdTableList"), InLibrary(*this), [&] {
    auto rs = OpenQuery("SELECT List.* From List WHERE (List.Id= " + Num(id) + ")", adOpenDynamic);
    bool found = !rs->Bof() && !rs->Eof();
    rs->Close();
    return found;
  });
}

void CSQLTree::InsertIdTableList(int32_t id) {
  Guarded(MemberErrors("Brevantix.CSQLTree.InsertIdTableList"), InLibrary(*this), [&] {
    if (CheckIdTableList(id)) return;
    auto command = std::make_shared<ado::Command>();
    command->SetActiveConnection(mConnection);
    command->SetCommandType(adCmdText);
    command->SetCommandText("INSERT INTO List (Id) VALUES (@Id)");
    command->SetPrepared(true);
    command->GetParameters().Append(
        command->CreateParameter("@ID", ado::adInteger, ado::adParamInput, 4, vb::Variant(id)));
    command->Execute();
  });
}

void CSQLTree::UpdateListFragment(int32_t id, const std::string& TitleObj,
                                  const std::string& TextObj, const std::string& CompObj,
                                  const std::string& NameObj, const std::string& ClassObj,
                                  const std::string& TextModule, const std::string& TextUserNotes) {
  auto given = [](const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
  };
  Guarded(MemberErrors("Brevantix.CSQLTree.UpdateListFragment"), InLibrary(*this), [&] {
    SetListColumns(id,
                   ListColumns{given(TextModule), given(TitleObj), given(TextObj), given(CompObj),
                               given(NameObj), given(ClassObj), given(TextUserNotes)});
  });
}

void CSQLTree::SetListColumns(int32_t id, const ListColumns& columns) {
  Guarded(MemberErrors("Brevantix.CSQLTree.SetListColumns"), InLibrary(*this), [&] {
    // The new List row and its texts are stored together or not at all.
    RunAtomically(mConnection, [&] {
      InsertIdTableList(id);
      auto rs =
          OpenQuery("SELECT List.* From List WHERE (List.Id= " + Num(id) + ")", adOpenDynamic);
      if (!rs->Bof() && !rs->Eof() && LongField(rs, "Id") == id) {
        const std::pair<const char*, const std::optional<std::string>*> named[] = {
            {"TitleObj", &columns.TitleObj},
            {"TextObj", &columns.TextObj},
            {"CompObj", &columns.CompObj},
            {"NameObj", &columns.NameObj},
            {"ClassObj", &columns.ClassObj},
            {"Text", &columns.Text},
            {"TextUserNotes", &columns.TextUserNotes}};
        for (const auto& [name, text] : named) {
          if (text->has_value()) rs->Fields(name) = **text;
        }
        rs->Update();
      }
      rs->Close();
    });
  });
}

}  // namespace brevanto
