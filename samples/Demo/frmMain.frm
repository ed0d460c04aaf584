VERSION 5.00
Begin VB.Form frmMain 
   Caption         =   "Brevanto Demo – Grüße"
   ClientHeight    =   3195
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   4680
   LinkTopic       =   "Form1"
   ScaleHeight     =   3195
   ScaleWidth      =   4680
   StartUpPosition =   3  'Windows Default
   Begin VB.Frame fraStyle 
      Caption         =   "Style"
      Height          =   1095
      Left            =   240
      TabIndex        =   4
      Top             =   1800
      Width           =   2655
      Begin VB.OptionButton optFormal 
         Caption         =   "Formal"
         Height          =   255
         Left            =   120
         TabIndex        =   6
         Top             =   600
         Width           =   1575
      End
      Begin VB.OptionButton optCasual 
         Caption         =   "Casual"
         Height          =   255
         Left            =   120
         TabIndex        =   5
         Top             =   240
         Value           =   -1  'True
         Width           =   1575
      End
   End
   Begin VB.CheckBox chkUpper 
      Caption         =   "Upper case"
      Height          =   255
      Left            =   240
      TabIndex        =   3
      Top             =   1320
      Width           =   1935
   End
   Begin VB.CommandButton cmdGreet 
      Caption         =   "&Greet"
      Default         =   -1  'True
      Height          =   375
      Left            =   3120
      TabIndex        =   2
      Top             =   720
      Width           =   1215
   End
   Begin VB.TextBox txtName 
      Height          =   285
      Left            =   240
      TabIndex        =   1
      Text            =   "Zoë"
      Top             =   720
      Width           =   2655
   End
   Begin VB.Label lblName 
      Caption         =   "&Name:"
      Height          =   255
      Left            =   240
      TabIndex        =   0
      Top             =   360
      Width           =   1215
   End
End
Attribute VB_Name = "frmMain"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

' The customer greeted last; kept for the status line.
Private mCustomer As CCustomer

Private Sub Form_Load()
    Set mCustomer = New CCustomer
    txtName.Text = GetSetting("Demo", "Last", "Name", "Zoë")
End Sub

' Greets the person named in the text box.
Private Sub cmdGreet_Click()
    Dim sText As String

    mCustomer.Name = txtName.Text
    sText = BuildGreeting(mCustomer.Name, _
                          IIf(optFormal.Value, gsFormal, gsCasual))
    If chkUpper.Value = vbChecked Then sText = UCase$(sText)
    MsgBox sText, vbInformation, "Demo"
End Sub

Private Sub txtName_Change()
    cmdGreet.Enabled = Len(Trim$(txtName.Text)) > 0
End Sub

Private Sub Form_Unload(Cancel As Integer)
    SaveSetting "Demo", "Last", "Name", txtName.Text
End Sub
