// The statements the add-in runs on its library and personal databases, as it writes them.

#include <gtest/gtest.h>

#include "platform/adodb/adodb.h"
#include "testing/jet_library.h"

namespace ado {
namespace {

using testing::LibraryTest;

class QueriesTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    AddSampleTree();
    conn->Execute(
        "INSERT INTO List (Id, [Text], NameObj, ClassObj) VALUES (4, 'code', "
        "'modA', 'BAS')");
    for (const char* ddl : {
             "CREATE TABLE ErrorHandlerScheme (ID COUNTER PRIMARY KEY, NameError TEXT(255), "
             "Header MEMO, Footer MEMO, InsertLine YESNO DEFAULT No, BaseNumber LONG DEFAULT 0, "
             "Step LONG DEFAULT 0, ChangeError YESNO DEFAULT No, LabelNameError TEXT(255))",
             "CREATE TABLE MemberType (Name TEXT(50), Prefix TEXT(10))",
             "CREATE TABLE ControlType (Name TEXT(50), Prefix TEXT(10), Enable YESNO)",
             "CREATE TABLE FormatText (KeyWords TEXT(50), Enabled YESNO, Before LONG, After LONG)",
             "INSERT INTO ErrorHandlerScheme (NameError, Header) VALUES ('Std', 'h')",
             "INSERT INTO MemberType VALUES ('Long', 'l')",
             "INSERT INTO MemberType VALUES ('boolean', 'b')",
             "INSERT INTO ControlType VALUES ('CommandButton', 'cmd', Yes)",
             "INSERT INTO FormatText VALUES ('Sub', True, 1, 0)",
         }) {
      conn->Execute(ddl);
    }
  }

  int32_t Rows(const std::string& sql, CursorTypeEnum cursor = adOpenStatic) {
    auto rs = std::make_shared<Recordset>();
    rs->Open(sql, conn, cursor, adLockOptimistic, -1);
    return rs->RecordCount();
  }

  RecordsetPtr Run(const std::string& text, std::vector<vb::Variant> values) {
    auto cmd = std::make_shared<Command>();
    cmd->SetActiveConnection(conn);
    cmd->SetCommandType(adCmdText);
    cmd->SetPrepared(true);
    cmd->SetCommandText(text);
    return cmd->Execute(values);
  }
};

TEST_F(QueriesTest, ReadersOfThePersonalDatabase) {
  EXPECT_EQ(Rows("SELECT ErrorHandlerScheme.* FROM ErrorHandlerScheme WHERE (NameError = "
                 "\"STD\")"),
            1);
  EXPECT_EQ(Rows("SELECT ErrorHandlerScheme.* From ErrorHandlerScheme WHERE "
                 "(ErrorHandlerScheme.NameError= \"std\")",
                 adOpenDynamic),
            1);
  EXPECT_EQ(Rows("SELECT ErrorHandlerScheme.NameError FROM ErrorHandlerScheme"), 1);
  EXPECT_EQ(Rows("SELECT Name, Prefix From ControlType WHERE "
                 "((ControlType.Name=\"commandbutton\") AND (ControlType.Enable=Yes))"),
            1);
  EXPECT_EQ(Rows("SELECT FormatText.* FROM FormatText"), 1);
  EXPECT_EQ(Rows("SELECT * FROM ControlType ORDER BY ControlType.Name", adOpenDynamic), 1);

  auto types = std::make_shared<Recordset>();
  types->Open("SELECT Name From MemberType ORDER BY MemberType.Name", conn, adOpenStatic,
              adLockOptimistic, -1);
  EXPECT_EQ(types->Fields("Name").Value().GetString(), "boolean");

  auto format = conn->Execute("SELECT FormatText.* FROM FormatText");
  EXPECT_EQ(format->Fields("Enabled").Value(), vb::Variant(true));
  EXPECT_EQ(format->Fields("Before").Value(), vb::Variant(int32_t{1}));
}

TEST_F(QueriesTest, WritersOfTheSchemeTable) {
  Run("INSERT INTO ErrorHandlerScheme (NameError) VALUES (@NameError)", {"Other"});
  auto defaults = conn->Execute(
      "SELECT InsertLine, BaseNumber FROM ErrorHandlerScheme WHERE NameError = 'Other'");
  EXPECT_EQ(defaults->Fields("InsertLine").Value(), vb::Variant(false));
  EXPECT_EQ(defaults->Fields("BaseNumber").Value(), vb::Variant(int32_t{0}));

  Run("UPDATE ErrorHandlerScheme SET ErrorHandlerScheme.NameError = @NameError "
      "WHERE (ErrorHandlerScheme.NameError=@NameErrorWhere)",
      {"Renamed", "OTHER"});
  EXPECT_EQ(Rows("SELECT * FROM ErrorHandlerScheme WHERE NameError = 'renamed'"), 1);
  Run("DELETE ErrorHandlerScheme.NameError From ErrorHandlerScheme "
      "WHERE (ErrorHandlerScheme.NameError=@NameError)",
      {"RENAMED"});
  EXPECT_EQ(Rows("SELECT ErrorHandlerScheme.NameError FROM ErrorHandlerScheme"), 1);

  // The scheme editor writes a check box's 1 into a yes/no column: it is stored as True.
  auto rs = std::make_shared<Recordset>();
  rs->Open(
      "SELECT ErrorHandlerScheme.* From ErrorHandlerScheme WHERE "
      "(ErrorHandlerScheme.NameError= \"Std\")",
      conn, adOpenDynamic, adLockOptimistic, -1);
  rs->Fields("NameError") = "STD";
  rs->Fields("InsertLine") = int32_t{1};
  rs->Fields("Step") = int32_t{10};
  rs->Update();
  EXPECT_EQ(Scalar("SELECT CAST(InsertLine AS INTEGER) FROM ErrorHandlerScheme").GetLong(), -1);
  EXPECT_EQ(Scalar("SELECT NameError FROM ErrorHandlerScheme").GetString(), "STD");
}

TEST_F(QueriesTest, TreeReadsAndPrivateQueries) {
  EXPECT_EQ(Rows("SELECT ID, Name, lft, rgt, Root FROM Tree"), 5);
  EXPECT_EQ(Rows("SELECT Id, Text, TitleObj, TextObj, CompObj, NameObj, ClassObj, "
                 "TextUserNotes FROM List"),
            1);
  EXPECT_EQ(Rows("SELECT Name FROM NameMDB"), 1);

  auto nodes = conn->Execute(
      "SELECT K2.ID, K2.Name, Count(*) AS lvl, K2.Root FROM Tree AS K1, Tree AS K2 WHERE "
      "K2.lft Between K1.lft And K1.rgt GROUP BY K2.ID, K2.Name, K2.Root, K2.lft ORDER BY "
      "K2.lft");
  std::vector<std::pair<int32_t, int32_t>> depth;
  for (; !nodes->Eof(); nodes->MoveNext()) {
    depth.emplace_back(nodes->Fields("ID").Value().GetLong(),
                       nodes->Fields("lvl").Value().GetLong());
  }
  EXPECT_EQ(depth,
            (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}, {4, 3}, {3, 2}, {5, 3}}));
  EXPECT_EQ(Rows("SELECT K2.ID, K2.Name, COUNT(*) AS lvl, K2.Root  FROM Tree as K1, Tree as K2 "
                 "WHERE K2.lft BETWEEN K1.lft AND K1.rgt GROUP BY K2.ID, K2.Name, K2.Root, "
                 "K2.lft ORDER BY K2.lft"),
            5);
  EXPECT_EQ(Rows("SELECT Id, NameObj, ClassObj From List ORDER BY Id"), 1);

  auto level =
      Run("SELECT Count(P2.ID) AS indentation, P1.ID AS tmpID FROM Tree AS P1, tree AS P2 "
          "WHERE (((P1.lft) Between P2.lft And P2.rgt)) GROUP BY P1.ID "
          "Having (((P1.Id) = @Id)) ORDER BY P1.ID",
          {int32_t{4}});
  EXPECT_EQ(level->Fields("indentation").Value().GetLong(), 3);

  // The sibling after Tools (2) is Docs (3), both folders at depth 2.
  auto down = conn->Execute(
      "SELECT Count(P2.ID) AS LevelOut, P1.ID AS ReturnID FROM Tree AS P1, tree AS P2 "
      "WHERE (P1.lft Between P2.lft And P2.rgt) GROUP BY P1.ID "
      "HAVING ((P1.ID=( SELECT P3.ID FROM Tree As P3 Where (P3.lft = (SELECT P5.rgt+1 FROM Tree "
      "as P5  WHERE (P5.ID= 2 And P5.Root= 1 ))  And P3.Root= 1  ) ))) ORDER BY P1.ID");
  EXPECT_EQ(down->Fields("ReturnID").Value().GetLong(), 3);
  EXPECT_EQ(down->Fields("LevelOut").Value().GetLong(), 2);
  auto up = conn->Execute(
      "SELECT Count(P2.ID) AS LevelOut, P1.ID AS ReturnID FROM Tree AS P1, tree AS P2 "
      "WHERE (((P1.lft) Between [P2].[lft] And [P2].[rgt])) GROUP BY P1.ID "
      "HAVING (((P1.ID)=(SELECT P3.ID FROM Tree As P3 Where (P3.rgt = (SELECT P5.lft-1 FROM Tree "
      "as P5  WHERE (P5.ID= 3 )) And P3.Root=1 ) ))) ORDER BY P1.ID");
  EXPECT_EQ(up->Fields("ReturnID").Value().GetLong(), 2);

  EXPECT_EQ(Rows("SELECT ID, lft, rgt FROM Tree WHERE (ID=5)"), 1);
  auto parent = conn->Execute(
      "SELECT P2.ID AS ReturnID FROM Tree AS P1, Tree AS P2 WHERE ((P1.lft Between P2.lft And "
      "P2.rgt) AND P1.ID=5 ) ORDER BY P2.lft DESC");
  parent->MoveNext();
  EXPECT_EQ(parent->Fields("ReturnID").Value().GetLong(), 3);
  auto child = conn->Execute(
      "SELECT P2.ID AS ReturnID FROM Tree AS P1, Tree AS P2 WHERE ((P2.lft Between P1.lft And "
      "P1.rgt) AND (P1.ID=1) AND (P2.Root=1)) ORDER BY P2.lft");
  child->MoveNext();
  EXPECT_EQ(child->Fields("ReturnID").Value().GetLong(), 2);
}

TEST_F(QueriesTest, RecordMembersAndTreeCommands) {
  auto record = std::make_shared<Recordset>();
  record->Open("SELECT List.* From List WHERE (List.Id= 4)", conn, adOpenDynamic, adLockOptimistic,
               -1);
  record->Fields("TextUserNotes") = "notes";
  record->Update();
  record->Close();
  EXPECT_EQ(Scalar("Select * From List WHERE Id=4").GetLong(), 4);
  EXPECT_EQ(Scalar("SELECT TextUserNotes FROM List").GetString(), "notes");

  Run("INSERT INTO List (Id) VALUES (@Id)", {int32_t{5}});
  EXPECT_EQ(Scalar("SELECT Count(*) FROM List").GetLong(), 2);

  Run("UPDATE Tree SET lft = lft + @Gap WHERE lft >= @NewLeft", {int32_t{2}, int32_t{6}});
  Run("UPDATE Tree SET rgt = rgt + @Gap WHERE rgt >= @NewLeft", {int32_t{2}, int32_t{6}});
  Run("UPDATE Tree SET lft = @ift , rgt=@rgt WHERE id = @Id", {int32_t{6}, int32_t{7}, int32_t{4}});
  Run("UPDATE Tree SET lft = lft + @Con WHERE ( lft Between @Start And @End )",
      {int32_t{0}, int32_t{1}, int32_t{1}});
  Run("UPDATE Tree SET rgt= rgt + @Con WHERE ( rgt Between @Start And @End )",
      {int32_t{0}, int32_t{1}, int32_t{1}});
  Run("DELETE FROM Tree WHERE lft BETWEEN @Lft AND @Rgt", {int32_t{8}, int32_t{11}});
  EXPECT_EQ(Scalar("SELECT Count(*) FROM Tree").GetLong(), 3);
  EXPECT_EQ(Scalar("SELECT Count(*) FROM List").GetLong(), 1) << "rec B's List row went too";
}

}  // namespace
}  // namespace ado
