-- A code library: the folder tree as a nested set ("Tree"), the contents of its records
-- ("List") and its caption ("NameMDB"). Run alone it makes the empty library that a new user
-- database is copied from: the top node and the caption "User Database".

CREATE TABLE Tree (
  ID COUNTER,
  Name TEXT(255),
  lft LONG NOT NULL DEFAULT 0,
  rgt LONG NOT NULL DEFAULT 0,
  Root LONG DEFAULT 0,
  CONSTRAINT PrimaryKey PRIMARY KEY (ID)
);
CREATE INDEX ID ON Tree (ID);
CREATE INDEX [Left] ON Tree (lft);
-- A node added moves every bound from its place on: with both bounds indexed, the change touches
-- the nodes after that place and those around it, not the whole tree.
CREATE INDEX [Right] ON Tree (rgt);

-- One row per record at most, keyed by its node; deleting a node deletes its row.
CREATE TABLE List (
  Id LONG DEFAULT 0,
  [Text] MEMO,
  TitleObj MEMO,
  TextObj MEMO,
  CompObj MEMO,
  NameObj TEXT(50),
  ClassObj TEXT(3),
  TextUserNotes MEMO,
  CONSTRAINT TreeList FOREIGN KEY (Id) REFERENCES Tree (ID) ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE UNIQUE INDEX PrimaryKey ON List (Id) WITH PRIMARY;

CREATE TABLE NameMDB (Name TEXT(50));

-- The top node: never shown, the parent of everything else.
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (1, 'root', 1, 2, 1);
INSERT INTO NameMDB (Name) VALUES ('User Database');
