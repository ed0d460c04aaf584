-- The main library that ships beside the add-in: the library schema (Library.sql) comes first,
-- then these rows. Bounds follow the nested-set rules: the top node spans 1 to 2n, folders come
-- before records among siblings, records have no children.

UPDATE NameMDB SET Name = 'Brevanto Snippets';
UPDATE Tree SET rgt = 34 WHERE ID = 1;

INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (2, 'Error handling', 2, 7, 1);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (3, 'Standard error handler', 3, 4, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (4, 'Raise a class error', 5, 6, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (5, 'Strings', 8, 15, 1);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (6, 'Is empty or blank', 9, 10, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (7, 'Pad left', 11, 12, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (8, 'Split into lines', 13, 14, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (9, 'Files', 16, 23, 1);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (10, 'File exists', 17, 18, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (11, 'Read a text file', 19, 20, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (12, 'Write a text file', 21, 22, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (13, 'Collections', 24, 27, 1);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (14, 'Key exists in a collection', 25, 26, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (15, 'Windows API', 28, 33, 1);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (16, 'Sleep', 29, 30, 0);
INSERT INTO Tree (ID, Name, lft, rgt, Root) VALUES (17, 'Elapsed milliseconds', 31, 32, 0);

INSERT INTO List (Id, [Text], TextUserNotes) VALUES (3, 'Public Sub DoWork()
    On Error GoTo DoWork_Err

    '' the work goes here

DoWork_Exit:
    Exit Sub
DoWork_Err:
    MsgBox Err.Description, vbCritical, "DoWork"
    Resume DoWork_Exit
End Sub',
  'Replace DoWork with the name of the procedure.');

INSERT INTO List (Id, [Text], TextUserNotes) VALUES (4, 'Private Const ERR_BASE As Long = vbObjectError + 512

Private Sub RaiseClassError(ByVal Number As Long, ByVal Description As String)
    Err.Raise ERR_BASE + Number, TypeName(Me), Description
End Sub',
  'Put it into a class module; numbers start at vbObjectError + 512.');

INSERT INTO List (Id, [Text]) VALUES (6, 'Public Function IsBlank(ByVal Text As Variant) As Boolean
    If IsNull(Text) Then
        IsBlank = True
    Else
        IsBlank = (Len(Trim$(Text)) = 0)
    End If
End Function');

INSERT INTO List (Id, [Text]) VALUES (7, 'Public Function PadLeft(ByVal Text As String, ByVal Width As Long, _
                        Optional ByVal PadChar As String = " ") As String
    If Len(Text) >= Width Then
        PadLeft = Text
    Else
        PadLeft = String$(Width - Len(Text), PadChar) & Text
    End If
End Function');

INSERT INTO List (Id, [Text], TextUserNotes) VALUES (8, 'Public Function SplitLines(ByVal Text As String) As String()
    Text = Replace(Text, vbCrLf, vbLf)
    Text = Replace(Text, vbCr, vbLf)
    SplitLines = Split(Text, vbLf)
End Function',
  'Accepts CR LF, CR and LF line breaks.');

INSERT INTO List (Id, [Text]) VALUES (10, 'Public Function FileExists(ByVal Path As String) As Boolean
    On Error Resume Next
    FileExists = ((GetAttr(Path) And vbDirectory) = 0)
    If Err.Number <> 0 Then FileExists = False
End Function');

INSERT INTO List (Id, [Text]) VALUES (11, 'Public Function ReadTextFile(ByVal Path As String) As String
    Dim FileNumber As Integer

    FileNumber = FreeFile
    Open Path For Binary Access Read As #FileNumber
    ReadTextFile = Space$(LOF(FileNumber))
    Get #FileNumber, , ReadTextFile
    Close #FileNumber
End Function');

INSERT INTO List (Id, [Text], TextUserNotes) VALUES (12, 'Public Sub WriteTextFile(ByVal Path As String, ByVal Text As String)
    Dim FileNumber As Integer

    FileNumber = FreeFile
    Open Path For Output As #FileNumber
    Print #FileNumber, Text;
    Close #FileNumber
End Sub',
  'Replaces the file when it exists.');

INSERT INTO List (Id, [Text], TextUserNotes) VALUES (14, 'Public Function KeyExists(ByVal Col As Collection, ByVal Key As String) As Boolean
    On Error Resume Next
    Dim Item As Variant

    Item = Col(Key)
    If Err.Number = 450 Then Err.Clear: KeyExists = True: Exit Function
    KeyExists = (Err.Number = 0)
End Function',
  'Error 450 means the item is an object: the key is there.');

INSERT INTO List (Id, [Text]) VALUES (16, 'Private Declare Sub Sleep Lib "kernel32" (ByVal dwMilliseconds As Long)');

INSERT INTO List (Id, [Text], TextUserNotes) VALUES (17, 'Private Declare Function GetTickCount Lib "kernel32" () As Long

Public Function ElapsedMs(ByVal StartTick As Long) As Long
    ElapsedMs = GetTickCount - StartTick
End Function',
  'Take StartTick from GetTickCount before the work.');
