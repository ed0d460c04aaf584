Attribute VB_Name = "modMain"
Option Explicit

' Greeting styles.
Public Const gsFormal As String = "Formal"
Public Const gsCasual As String = "Casual"

Private Declare Function GetTickCount Lib "kernel32" () As Long

' Builds the greeting for a name in a style; an unknown style greets plainly.
Public Function BuildGreeting(ByVal sName As String, _
                              ByVal sStyle As String) As String
    On Error GoTo ErrHandler

    Select Case sStyle
        Case gsFormal
            BuildGreeting = "Good day, " & sName & "."
        Case gsCasual
            BuildGreeting = "Hi " & sName & "!"
        Case Else
            BuildGreeting = "Hello " & sName
    End Select
    Exit Function

ErrHandler:
    BuildGreeting = "Hello"
End Function

' Fills a customer from a line "Name;Balance" – the balance in the locale's format.
Public Sub FillCustomer(ByVal oCustomer As CCustomer, ByVal sLine As String)
    Dim aParts() As String

    aParts = Split(sLine, ";")
    With oCustomer
        .Name = aParts(0)
        If UBound(aParts) >= 1 Then .Balance = CCur(aParts(1))
    End With
End Sub

Public Function Elapsed(ByVal lStart As Long) As Long
    Elapsed = GetTickCount() - lStart
End Function
