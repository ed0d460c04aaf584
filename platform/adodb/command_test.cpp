/*
 * Exercises Command against the test library: binding by position, by case-insensitive name and by
 * appended parameters, conversion of values to declared types, the recordsets Execute returns,
 * values kept out of the SQL text, opening a Recordset on a Command, and the open-connection
 * check. Each test works on the fixture's connection conn and its tables Tree, List and NameMDB,
 * with Scalar reading one value back.
 */
#include <gtest/gtest.h>

#include "platform/adodb/adodb.h"
#include "testing/jet_library.h"

namespace ado {
namespace {

using testing::ErrorOf;
using testing::LibraryTest;

class CommandTest : public LibraryTest {
 protected:
  // Every command in these tests is a prepared adCmdText command bound to the fixture's open
  // connection.
  CommandPtr Make(const std::string& text) {
    auto cmd = std::make_shared<Command>();
    cmd->SetActiveConnection(conn);
    cmd->SetCommandType(adCmdText);
    cmd->SetPrepared(true);
    cmd->SetCommandText(text);
    return cmd;
  }

  // Reads every Tree row's (lft, rgt) in ID order, for comparing the whole table at once.
  std::vector<std::pair<int32_t, int32_t>> Bounds() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (auto rs = conn->Execute("SELECT lft, rgt FROM Tree ORDER BY ID"); !rs->Eof();
         rs->MoveNext()) {
      out.emplace_back(rs->Fields("lft").Value().GetLong(), rs->Fields("rgt").Value().GetLong());
    }
    return out;
  }
};

TEST_F(CommandTest, PositionalValuesBindInTheOrderNamesFirstOccur) {
  // Makes the root span 1 to 6 so the two children at (2,3) and (4,5) fit inside it.
  conn->Execute("UPDATE Tree SET rgt = 6 WHERE ID = 1");
  conn->Execute("INSERT INTO Tree (Name, lft, rgt, Root) VALUES ('a', 2, 3, 1)");
  conn->Execute("INSERT INTO Tree (Name, lft, rgt, Root) VALUES ('b', 4, 5, 1)");
  auto shift = Make(
      "UPDATE Tree SET lft = lft + @Con , rgt= rgt + @Con WHERE ( lft Between @Start And @End )");
  int32_t affected = 0;
  // @Con is one parameter although it occurs twice: (shift, from, to).
  shift->Execute(std::vector<vb::Variant>{int32_t{1000000}, int32_t{2}, int32_t{3}}, &affected);
  // Only child a matched, so one row is affected.
  EXPECT_EQ(affected, 1);
  EXPECT_EQ(Bounds(),
            (std::vector<std::pair<int32_t, int32_t>>{{1, 6}, {1000002, 1000003}, {4, 5}}));

  // The same values as a VB array, run on the cached statement again.
  vb::Array values(0, 2);
  // Shifting by -1000000 for lft between 1000002 and 1000003 moves a back to (2,3).
  values(0) = int32_t{-1000000};
  values(1) = int32_t{1000002};
  values(2) = int32_t{1000003};
  shift->Execute(vb::Variant(values));
  EXPECT_EQ(Bounds(), (std::vector<std::pair<int32_t, int32_t>>{{1, 6}, {2, 3}, {4, 5}}));

  // Two values for three parameter names are refused as a missing parameter.
  EXPECT_EQ(ErrorOf([&] {
              shift->Execute(std::vector<vb::Variant>{int32_t{1}, int32_t{2}});
            }).Number(),
            err::kMissingParameter);
}

TEST_F(CommandTest, ParametersByNameIgnoreCase) {
  conn->Execute("INSERT INTO Tree (Name, lft, rgt, Root) VALUES ('rec', 2, 3, 0)");
  auto insert = Make("INSERT INTO List (Id) VALUES (@Id)");
  // Reading Parameters derives @Id from the text, and "@ID" finds it despite the case.
  insert->Parameters("@ID").Value = int32_t{2};
  insert->Execute();
  EXPECT_EQ(Scalar("SELECT Count(*) FROM List WHERE Id = 2").GetLong(), 1);
  // A name absent from the text is not found.
  EXPECT_EQ(ErrorOf([&] { insert->Parameters("@Other"); }).Number(), err::kItemNotFound);

  auto rename = Make("UPDATE NameMDB SET NameMDB.Name = @Name WHERE (NameMDB.Name=@NameWhere)");
  // The derived list holds the two names of the text.
  EXPECT_EQ(rename->GetParameters().Count(), 2);
  rename->Parameters("@namewhere").Value = "user database";
  // A derived parameter that was given no value is a missing value.
  EXPECT_EQ(ErrorOf([&] { rename->Execute(); }).Number(), err::kMissingParameter);
  // Once @Name also has a value, the update runs; "@NAME" reaches @Name regardless of case.
  rename->Parameters("@NAME").Value = "My Library";
  rename->Execute();
  EXPECT_EQ(Scalar("SELECT Name FROM NameMDB").GetString(), "My Library");
}

TEST_F(CommandTest, AppendedParametersBindByNameOrInOrder) {
  auto cmd = Make("SELECT ID FROM Tree WHERE lft = @Left AND Name = @Name");
  // Appended in another order than the text names them: the names decide.
  cmd->GetParameters().Append(cmd->CreateParameter("@name", adVarWChar, adParamInput, 255, "ROOT"));
  cmd->GetParameters().Append(
      cmd->CreateParameter("@left", adInteger, adParamInput, 4, int32_t{1}));
  auto rs = cmd->Execute();
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Fields("ID").Value().GetLong(), 1);

  // With ? markers and names p1, p2 matching none, values bind in appended order.
  auto positional = Make("SELECT ID FROM Tree WHERE lft = ? AND Name = ?");
  positional->GetParameters().Append(
      positional->CreateParameter("p1", adInteger, adParamInput, 4, int32_t{1}));
  positional->GetParameters().Append(
      positional->CreateParameter("p2", adVarWChar, adParamInput, 255, "root"));
  EXPECT_EQ(positional->Execute()->RecordCount(), 1);

  // A value is converted to the type its parameter declares.
  positional->Parameters(0).Value = "1";
  EXPECT_EQ(positional->Execute()->RecordCount(), 1);
  positional->Parameters(0).Value = "one";
  // A string that cannot become an integer raises the multiple-step error.
  EXPECT_EQ(ErrorOf([&] { positional->Execute(); }).Number(), err::kMultipleStep);
}

TEST_F(CommandTest, SelectCommandsGiveRecordsetsWithExactCounts) {
  auto select = Make("SELECT ID, Name, lft, rgt, Root FROM Tree WHERE (ID = @ItemID And Root=1)");
  // A single Variant is the one value for @ItemID.
  auto rs = select->Execute(vb::Variant(int32_t{1}));
  EXPECT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Fields("rgt").Value().GetLong(), 2);
  // Execute gives read-only recordsets, so assigning a field is not supported.
  EXPECT_EQ(ErrorOf([&] { rs->Fields("Name") = "x"; }).Number(), err::kNotSupported);
  rs = select->Execute(vb::Variant(int32_t{9}));
  // No row has ID 9, so the recordset opens empty at Eof.
  EXPECT_TRUE(rs->Eof());
  // An action command gives a closed recordset.
  EXPECT_EQ(Make("DELETE FROM NameMDB")->Execute()->State(), adStateClosed);
}

TEST_F(CommandTest, ValuesNeverBecomeSql) {
  // Text that would end the statement if it were pasted into the SQL.
  std::string hostile = "x'); DELETE FROM Tree; --";
  auto insert = Make("INSERT INTO NameMDB (Name) VALUES (@Name)");
  insert->Execute(vb::Variant(hostile));
  // Tree still has its one row, so nothing in the value ran as SQL.
  EXPECT_EQ(Scalar("SELECT Count(*) FROM Tree").GetLong(), 1);
  auto find = Make("SELECT Name FROM NameMDB WHERE Name = @Name");
  // The value reads back exactly as given.
  EXPECT_EQ(find->Execute(vb::Variant(hostile))->Fields(0).Value().GetString(), hostile);
}

TEST_F(CommandTest, RecordsetOpenedOnACommandTakesItsParametersAndUpdates) {
  conn->Execute("INSERT INTO NameMDB (Name) VALUES ('Second')");
  auto select = Make("SELECT NameMDB.* FROM NameMDB WHERE (Name = @Name)");
  // The test expects "SECOND" to find the stored "Second".
  select->Parameters("@Name").Value = "SECOND";
  auto rs = std::make_shared<Recordset>();
  // Opened on the command, the recordset takes the cursor and lock given here rather than
  // Execute's read-only defaults, so it can update.
  rs->Open(select, adOpenDynamic, adLockOptimistic);
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Fields("Name").Value().GetString(), "Second");
  rs->Fields("Name") = "Changed";
  rs->Update();
  rs->Close();
  EXPECT_EQ(Scalar("SELECT Count(*) FROM NameMDB WHERE Name = 'Changed'").GetLong(), 1);
  // Only the matched row changed; the other row keeps its name.
  EXPECT_EQ(Scalar("SELECT Count(*) FROM NameMDB WHERE Name = 'User Database'").GetLong(), 1);

  // A parameter without a value is refused, as Execute refuses it.
  auto other = Make("SELECT Name FROM NameMDB WHERE Name = @Name");
  // Refresh derives @Name from the text, leaving it without a value.
  other->GetParameters().Refresh();
  auto rs2 = std::make_shared<Recordset>();
  EXPECT_EQ(ErrorOf([&] { rs2->Open(other, adOpenStatic, adLockOptimistic); }).Number(),
            err::kMissingParameter);
  // The failed open leaves the recordset closed.
  EXPECT_EQ(rs2->State(), adStateClosed);
}

TEST_F(CommandTest, NeedsAnOpenConnection) {
  auto cmd = std::make_shared<Command>();
  cmd->SetCommandText("SELECT 1");
  // A command with no connection cannot execute.
  EXPECT_EQ(ErrorOf([&] { cmd->Execute(); }).Number(), err::kNoActiveConnection);
  cmd->SetActiveConnection(conn);
  conn->Close();
  // A closed connection is refused the same way.
  EXPECT_EQ(ErrorOf([&] { cmd->Execute(); }).Number(), err::kNoActiveConnection);
}

}  // namespace
}  // namespace ado
