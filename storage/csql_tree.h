#pragma once
// CSQLTree: the folder tree of one library database, a nested set over its table "Tree", with
// the contents of the records in table "List" and the library's caption in "NameMDB".
//
// A library holds one top node (ID 1, lft 1, Root 1) that is never shown; every other node lies
// inside its range. For n rows the bounds are the numbers 1 to 2n, each used once, with
// lft < rgt; records (Root 0) have no children, and among a folder's children the folders come
// before the records. Every change of the bounds (adding, deleting, moving) runs as one
// transaction on the tree's connection: it completes, or the tree stays as it was.
//
// Set Connection first and TableName second; setting TableName builds the prepared commands on
// that connection. The tree keeps no copy of the table: every read and change goes to the
// library, and adding or renaming a node reads none of the others, so that their cost does not
// grow with the library (nor lags behind what another program stored meanwhile).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/adodb.h"
#include "platform/vb/variant.h"

namespace brevanto {

// The columns of a record's List row that one write names. A column left unset keeps its value;
// a column set to "" is emptied.
struct ListColumns {
  std::optional<std::string> Text = std::nullopt;
  std::optional<std::string> TitleObj = std::nullopt;
  std::optional<std::string> TextObj = std::nullopt;
  std::optional<std::string> CompObj = std::nullopt;
  std::optional<std::string> NameObj = std::nullopt;
  std::optional<std::string> ClassObj = std::nullopt;
  std::optional<std::string> TextUserNotes = std::nullopt;
};

// Whether a node's name holds nothing a person can see: empty, or blanks, no-break spaces, tabs
// and line breaks only. The tree takes no such name: it would show as a nameless row in every
// session.
bool IsBlankNodeName(std::string_view name);

class CSQLTree {
 public:
  // The block of the class's numbered error, "CSQLTree component failure".
  static constexpr int32_t kErrorBlock = 100;
  // Moves park the moving range this far beyond every other bound.
  static constexpr int32_t kParkingOffset = 1000000;

  CSQLTree();
  ~CSQLTree();
  CSQLTree(const CSQLTree&) = delete;
  CSQLTree& operator=(const CSQLTree&) = delete;

  // Stores the reference only: nothing is opened or built.
  void Connection(ado::ConnectionPtr Conn) { mConnection = std::move(Conn); }
  const ado::ConnectionPtr& Connection() const { return mConnection; }
  // Stores the name and builds the commands on the connection.
  void TableName(const std::string& sTableName);
  const std::string& TableName() const { return mTableName; }

  // Adds a node and returns its new ID, 0 when nothing was added. The first anchor that is set,
  // in the order Parent (> 0), Before (> 0), After (>= 1), decides the place; every anchor must
  // be a folder. Under a Parent a folder (TreeRoot 1) becomes the first child, anything else the
  // last child; without anchors the node becomes the last child of the top node.
  int32_t AddNode(const std::string& sName, int32_t Parent = 0, int32_t Before = 0,
                  int32_t After = 0, int32_t TreeRoot = 1);
  // Why the last AddNode added nothing: the library's own words ("Disk or network error. ..."),
  // empty when it added the node or found no folder at the anchor.
  const std::string& LastAddFailure() const { return mLastAddFailure; }
  // Adds a record with its List row in one step, as the last child of the folder `Parent`, and
  // returns its ID: both are stored, or neither is and the class error is raised.
  int32_t AddRecord(const std::string& sName, int32_t Parent, const ListColumns& columns);
  // Deletes the node with everything inside it (their List rows go through the relationship)
  // and closes the gap. An ID that names no row changes nothing, and so does a tree whose
  // commands were not built. A delete the library does not take (a disk error) changes nothing
  // and raises the class error, naming the library's file and the cause.
  void DeleteNode(int32_t NodeID);
  // Writes the node's Name and nothing else. True also when no row has that ID; False on a
  // failure (a name the table refuses, a disk error) and for a blank name, which writes nothing.
  bool UpdateNodeName(int32_t NodeID, const std::string& sNewName);
  // Why the last UpdateNodeName stored nothing: the library's own words, which name its file for
  // a disk error ("Disk or network error. The file ..."); empty when it stored the name or
  // refused a blank one.
  const std::string& LastRenameFailure() const { return mLastRenameFailure; }

  // Moves a node with everything inside it; `CurrentRoot` is its kind (1 folder, 0 record). A
  // move that is not possible changes nothing and reports nothing.
  // Up / down: change places with the sibling before / after it when that one is of the kind.
  void MoveUpNode(int32_t myID, int32_t CurrentRoot);
  void MoveDownNode(int32_t myID, int32_t CurrentRoot);
  // Left: out of its folder into the folder above (a folder as first, a record as last child).
  void MoveLeftNode(int32_t myID, int32_t CurrentRoot);
  // Right: into the first folder among its siblings. A failure is raised as the class error.
  void MoveRightNode(int32_t myID, int32_t CurrentRoot);

  // Tree reads. Two-dimensional arrays [row, column] from 0, or Empty.
  // GetNodes: every node but the top one in lft order: ID, Name, depth (1 below the top), Root.
  vb::Variant GetNodes();
  // The direct children of a node in ID order: ID, Name, 1.
  vb::Variant GetNodesForParent(int32_t ParentID);
  // As GetNodes, with NameObj and ClassObj of the record's List row in columns 4 and 5 (Empty
  // without a List row, Null where the row holds Null).
  vb::Variant GetNodesAndList();
  // The library's caption: the first NameMDB row, else "User Database".
  std::string GetNameRootTree();

  // Reads the List row of a record; False and seven empty texts when it has none. A failure is
  // shown in a message box and gives the result reached so far.
  bool GetRecordsetFromList(int32_t id, std::string& Text, std::string& TitleObj,
                            std::string& TextObj, std::string& CompObj, std::string& NameObj,
                            std::string& ClassObj, std::string& TextUserNotes);
  // Makes sure the record has its List row and writes every text that is not empty into its
  // column (`TextModule` into Text); an empty text leaves its column as it is. Raises the class
  // error, for example for an ID that is not in Tree.
  void UpdateListFragment(int32_t id, const std::string& TitleObj = {},
                          const std::string& TextObj = {}, const std::string& CompObj = {},
                          const std::string& NameObj = {}, const std::string& ClassObj = {},
                          const std::string& TextModule = {},
                          const std::string& TextUserNotes = {});
  // Makes sure the record has its List row and writes the columns that `columns` names, empty
  // texts included. Raises the class error, for example for an ID that is not in Tree.
  void SetListColumns(int32_t id, const ListColumns& columns);

 private:
  struct Bounds {
    int32_t lft = 0;
    int32_t rgt = 0;
  };
  struct Neighbour {
    int32_t id = 0;
    int32_t level = 0;
  };

  void PrepareCommands();
  ado::CommandPtr MakeCommand(const std::string& text) const;
  ado::RecordsetPtr OpenQuery(const std::string& sql, ado::CursorTypeEnum cursor) const;
  // The first row of a neighbour query (ReturnID, LevelOut); none when it finds no row.
  Neighbour ReadNeighbour(const std::string& sql) const;
  // The ReturnID of a query's second row (the first is the node itself); 0 without one.
  int32_t SecondReturnID(const std::string& sql) const;
  // Runs `change` as one transaction on `conn`; a failure rolls it back and is raised on.
  void RunAtomically(const ado::ConnectionPtr& conn, const std::function<void()>& change);
  // The connection the commands were built on; they keep it when the tree lets go of its own.
  ado::ConnectionPtr CommandConnection() const;
  // The node's kind through mCmdSelectNode; -1 when it names no row.
  int32_t KindOf(int32_t id);
  bool Movable(int32_t id, int32_t kind);
  // Up and down: the node changes places with the sibling on that side, when that one is at the
  // node's depth and of its kind.
  enum class Side { Before, After };
  void ChangePlaces(int32_t myID, int32_t CurrentRoot, Side side);

  int32_t LevelNode(int32_t id);
  Neighbour LevelNodeDown(int32_t id, int32_t kind);
  Neighbour LevelNodeUp(int32_t id, int32_t kind);
  Bounds GetNodeID(int32_t id);
  int32_t GetParentID(int32_t id);
  int32_t GetChildrenID(int32_t id);
  bool CheckIdTableList(int32_t id);
  void InsertIdTableList(int32_t id);

  void Shift(int32_t by, int32_t from, int32_t to);
  void ShiftL(int32_t by, int32_t from, int32_t to);
  void ShiftR(int32_t by, int32_t from, int32_t to);
  // Takes a node out of its place: parked beyond every bound, while the bounds after it up to
  // `upTo` (the right bound of the node that holds them) close the gap. Returns its width.
  int32_t Park(const Bounds& node, int32_t upTo);
  // Brings a parked node back at `at`, the bounds from there up to `upTo` making room for it.
  void Unpark(const Bounds& node, int32_t width, int32_t at, int32_t upTo);

  struct Node {
    int32_t row = 0;  // position in the recordset, from 1
    int32_t id = 0, lft = 0, rgt = 0, depth = 0;
  };
  // Opens a query of ID, Name, lft, rgt and Root in lft order into `rs` and counts each row's
  // depth among the rows it read.
  std::vector<Node> ReadWithDepth(const std::string& sql, ado::RecordsetPtr& rs);
  // Reads the whole tree in display order with each node's depth.
  vb::Variant ReadNodes(int columns);

  ado::ConnectionPtr mConnection;
  std::string mTableName;
  std::string mLastAddFailure;
  std::string mLastRenameFailure;
  ado::CommandPtr mCmdSelectFolder;
  ado::CommandPtr mCmdShiftLft;
  ado::CommandPtr mCmdShiftRgt;
  ado::CommandPtr mCmdDeleteSubtree;
  ado::CommandPtr mCmdSelectNode;
  ado::CommandPtr mCmdLevel;
  ado::CommandPtr mCmdShiftSubtree;
  ado::CommandPtr mCmdShiftLftRange;
  ado::CommandPtr mCmdShiftRgtRange;
  ado::CommandPtr mCmdInsertNode;
  ado::CommandPtr mCmdNodeAt;
  ado::CommandPtr mCmdRenameNode;
};

}  // namespace brevanto
