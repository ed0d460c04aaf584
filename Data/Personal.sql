-- The personal database that ships beside the add-in: the error-handler schemes, the keywords
-- of the formatter, the member types and the control types, each editable by the user.

-- Error-handler schemes. Header and Footer hold rich text as the scheme editor saves it; the
-- placeholders {ProjectName}, {ComponentName}, {MemberName}, {MemberType}, {ControlName},
-- {ComputerName}, {UserName}, {Date} and {Time} are expanded when a block is inserted. A new
-- scheme starts without numbering, from 10 in steps of 10, and without the label rewrite.
CREATE TABLE ErrorHandlerScheme (
  NameError TEXT(50),
  Header MEMO,
  Footer MEMO,
  InsertLine YESNO DEFAULT No,
  BaseNumber LONG DEFAULT 10,
  Step LONG DEFAULT 10,
  ChangeError YESNO DEFAULT No,
  LabelNameError TEXT(255)
);

INSERT INTO ErrorHandlerScheme
  (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError)
VALUES ('Standard',
'{\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 Courier New;}}
\viewkind4\uc1\pard\f0\fs20 On Error GoTo \{MemberName\}_Err\par
}
',
'{\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 Courier New;}}
\viewkind4\uc1\pard\f0\fs20 \{MemberName\}_Exit:\par
    Exit \{MemberType\}\par
\{MemberName\}_Err:\par
    MsgBox Err.Description, vbCritical, "\{ProjectName\}.\{ComponentName\}.\{MemberName\}"\par
    Resume \{MemberName\}_Exit\par
}
',
No, 10, 10, Yes, '{MemberName}_Err');

INSERT INTO ErrorHandlerScheme
  (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError)
VALUES ('Numbered',
'{\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 Courier New;}}
\viewkind4\uc1\pard\f0\fs20 On Error GoTo \{MemberName\}_Err\par
}
',
'{\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 Courier New;}}
\viewkind4\uc1\pard\f0\fs20 Exit \{MemberType\}\par
\{MemberName\}_Err:\par
    MsgBox "Error " & Err.Number & " (" & Err.Description & ") in \{ComponentName\}.\{MemberName\} at line " & Erl, vbCritical, "\{ProjectName\}"\par
}
',
Yes, 10, 10, Yes, '{MemberName}_Err');

INSERT INTO ErrorHandlerScheme
  (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError)
VALUES ('Raise to caller',
'{\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 Courier New;}}
\viewkind4\uc1\pard\f0\fs20 On Error GoTo ErrHandler\par
}
',
'{\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 Courier New;}}
\viewkind4\uc1\pard\f0\fs20 Exit \{MemberType\}\par
ErrHandler:\par
    Err.Raise Err.Number, "\{ProjectName\}.\{ComponentName\}.\{MemberName\}", Err.Description\par
}
',
No, 10, 10, Yes, 'ErrHandler');

INSERT INTO ErrorHandlerScheme
  (NameError, Header, Footer, InsertLine, BaseNumber, Step, ChangeError, LabelNameError)
VALUES ('Trace and go on',
'{\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 Courier New;}}
\viewkind4\uc1\pard\f0\fs20 '' \{MemberType\} \{MemberName\} of \{ComponentName\}\par
'' Written by \{UserName\} on \{ComputerName\}, \{Date\} \{Time\}\par
On Error GoTo \{MemberName\}_Err\par
}
',
'{\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 Courier New;}}
\viewkind4\uc1\pard\f0\fs20 Exit \{MemberType\}\par
\{MemberName\}_Err:\par
    Debug.Print Now, "\{ProjectName\}.\{ComponentName\}.\{MemberName\}", Err.Number, Err.Description\par
    Resume Next\par
}
',
Yes, 100, 10, No, Null);

-- The formatter's keyword rules: a rule is in force only while its row is enabled; Before and
-- After are the blank lines around a statement that begins with the keyword.
CREATE TABLE FormatText (
  KeyWords TEXT(50),
  Enabled YESNO DEFAULT Yes,
  Before LONG DEFAULT 0,
  After LONG DEFAULT 0
);

INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('FUNCTION', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('SUB', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('PROPERTY', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('WITH', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('FOR', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('DO', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('IF', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('ELSE', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('ELSEIF', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('CASE', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('NEXT', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('LOOP', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('END FUNCTION', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('END SUB', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('END PROPERTY', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('END IF', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('END WITH', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('END SELECT', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('SELECT CASE', Yes, 0, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('PRIVATE FUNCTION', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('PUBLIC FUNCTION', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('FRIEND FUNCTION', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('STATIC FUNCTION', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('PRIVATE SUB', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('PUBLIC SUB', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('FRIEND SUB', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('STATIC SUB', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('PRIVATE STATIC', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('PUBLIC STATIC', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('FRIEND STATIC', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('PRIVATE PROPERTY', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('PUBLIC PROPERTY', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('FRIEND PROPERTY', Yes, 1, 0);
INSERT INTO FormatText (KeyWords, Enabled, Before, After) VALUES ('STATIC PROPERTY', Yes, 1, 0);

-- The data types the builders offer, with the prefix of a member variable of each.
CREATE TABLE MemberType (
  Name TEXT(50),
  Prefix TEXT(10)
);

INSERT INTO MemberType (Name, Prefix) VALUES ('Boolean', 'bln');
INSERT INTO MemberType (Name, Prefix) VALUES ('Byte', 'byt');
INSERT INTO MemberType (Name, Prefix) VALUES ('Collection', 'col');
INSERT INTO MemberType (Name, Prefix) VALUES ('Currency', 'cur');
INSERT INTO MemberType (Name, Prefix) VALUES ('Date', 'dtm');
INSERT INTO MemberType (Name, Prefix) VALUES ('Double', 'dbl');
INSERT INTO MemberType (Name, Prefix) VALUES ('Integer', 'int');
INSERT INTO MemberType (Name, Prefix) VALUES ('Long', 'lng');
INSERT INTO MemberType (Name, Prefix) VALUES ('Object', 'obj');
INSERT INTO MemberType (Name, Prefix) VALUES ('Single', 'sng');
INSERT INTO MemberType (Name, Prefix) VALUES ('String', 'str');
INSERT INTO MemberType (Name, Prefix) VALUES ('Variant', 'vnt');

-- The naming prefix of each control class, as the IDE names the class; a row counts only while
-- it is enabled.
CREATE TABLE ControlType (
  Name TEXT(50),
  Prefix TEXT(10),
  Enable YESNO DEFAULT Yes,
  Description TEXT(255)
);

INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('CheckBox', 'chk', Yes, 'Check box');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('ComboBox', 'cbo', Yes, 'Combo box');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('CommandButton', 'cmd', Yes, 'Command button');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('Data', 'dat', Yes, 'Data control');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('DirListBox', 'dir', Yes, 'Directory list box');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('DriveListBox', 'drv', Yes, 'Drive list box');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('FileListBox', 'fil', Yes, 'File list box');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('Frame', 'fra', Yes, 'Frame');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('HScrollBar', 'hsb', Yes, 'Horizontal scroll bar');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('Image', 'img', Yes, 'Image');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('Label', 'lbl', Yes, 'Label');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('Line', 'lin', Yes, 'Line');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('ListBox', 'lst', Yes, 'List box');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('OLE', 'ole', Yes, 'OLE container');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('OptionButton', 'opt', Yes, 'Option button');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('PictureBox', 'pic', Yes, 'Picture box');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('Shape', 'shp', Yes, 'Shape');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('TextBox', 'txt', Yes, 'Text box');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('Timer', 'tmr', Yes, 'Timer');
INSERT INTO ControlType (Name, Prefix, Enable, Description) VALUES ('VScrollBar', 'vsb', Yes, 'Vertical scroll bar');
