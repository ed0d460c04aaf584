/*
 * Holds the built-in names of the VB and VBA libraries as a table of space-separated groups, each
 * tagged with its library and kind, and turns them into one flat list of Name entries on first
 * use. All also generates the constants whose spellings follow a pattern, such as the key and menu
 * shortcut names, and keeps their text alive for the life of the program. Find drops a type suffix
 * and then scans that list in table order, so the first entry of a spelling wins. Described turns
 * a kind into the words a message uses.
 */
#include "core/code/vb_library.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/vb/code_reader.h"

namespace brevanto::vblibrary {

namespace {

// Each group: the library, the kind and the names, separated by blanks.
struct Group {
  // Points at a string literal, so the library text each Name views outlives the list.
  const char* library;
  // Every name split from this group gets this kind, so a name of another kind goes in another
  // group.
  Kind kind;
  // Names separated by spaces; All skips empty runs, so a doubled blank is harmless, and the
  // resulting views point straight into this literal.
  const char* names;
};

// Order matters: Find returns the first match, so a spelling listed in two groups resolves to the
// earlier one. For example, vbNormal and vbCancel each appear in a VBA group and again in a VB
// group, and resolve to the VBA entry.
constexpr Group kGroups[] = {
    // VBA: Strings, Conversion, DateTime, Math, Interaction, FileSystem, Information, Financial.
    {"VBA", Kind::Function,
     "Asc AscB AscW Chr ChrB ChrW Filter Format FormatCurrency FormatDateTime FormatNumber "
     "FormatPercent InStr InStrB InStrRev Join LCase Left LeftB Len LenB LTrim Mid MidB "
     "MonthName Replace Right RightB RTrim Space Split StrComp StrConv StrReverse Trim UCase "
     "WeekdayName"},
    {"VBA", Kind::Function,
     "CBool CByte CCur CDate CDbl CDec CInt CLng CSng CStr CVar CVDate CVErr Fix Hex Int Oct Str "
     "Val"},
    {"VBA", Kind::Function,
     "Calendar DateAdd DateDiff DatePart DateSerial DateValue Day Hour Minute Month Now Second "
     "Time Timer TimeSerial TimeValue Weekday Year"},
    {"VBA", Kind::Function, "Abs Atn Cos Exp Log Rnd Round Sgn Sin Sqr Tan"},
    {"VBA", Kind::Function,
     "CallByName Choose Command CreateObject DoEvents Environ GetAllSettings GetObject "
     "GetSetting IIf InputBox MacID MacScript MsgBox Partition Shell Switch"},
    {"VBA", Kind::Function,
     "CurDir Dir EOF FileAttr FileDateTime FileLen FreeFile GetAttr Loc LOF Seek"},
    {"VBA", Kind::Function,
     "Array Erl IMEStatus InputB IsArray IsDate IsEmpty IsError IsMissing IsNull IsNumeric "
     "IsObject "
     "LBound ObjPtr QBColor RGB Spc StrPtr Tab TypeName UBound VarPtr VarType"},
    {"VBA", Kind::Function, "DDB FV IPmt IRR MIRR NPer NPV Pmt PPmt PV Rate SLN SYD"},
    {"VBA", Kind::Statement,
     "AppActivate Beep ChDir ChDrive DeleteSetting FileCopy Kill MkDir Name Randomize Reset "
     "RmDir SaveSetting SendKeys SetAttr Unlock Width"},
    {"VBA", Kind::Object, "Err Debug Collection"},
    {"VB", Kind::Function, "LoadPicture LoadResData LoadResPicture LoadResString"},
    {"VB", Kind::Statement, "Load Unload SavePicture"},
    {"VB", Kind::Object, "App Clipboard Forms Licenses Printer Printers Screen"},
    {"VBA", Kind::Library, "VBA"},
    {"VB", Kind::Library, "VB"},
    // Constants of VBA.
    {"VBA", Kind::Constant,
     "vbCr vbLf vbCrLf vbNewLine vbNullChar vbNullString vbTab vbBack vbFormFeed vbVerticalTab "
     "vbObjectError vbBlack vbRed vbGreen vbYellow vbBlue vbMagenta vbCyan vbWhite"},
    {"VBA", Kind::Constant,
     "vbOKOnly vbOKCancel vbAbortRetryIgnore vbYesNoCancel vbYesNo vbRetryCancel vbCritical "
     "vbQuestion vbExclamation vbInformation vbDefaultButton1 vbDefaultButton2 "
     "vbDefaultButton3 vbDefaultButton4 vbApplicationModal vbSystemModal vbMsgBoxHelpButton "
     "vbMsgBoxSetForeground vbMsgBoxRight vbMsgBoxRtlReading vbOK vbCancel vbAbort vbRetry "
     "vbIgnore vbYes vbNo"},
    {"VBA", Kind::Constant,
     "vbEmpty vbNull vbInteger vbLong vbSingle vbDouble vbCurrency vbDate vbString vbObject "
     "vbError vbBoolean vbVariant vbDataObject vbDecimal vbByte vbUserDefinedType vbArray"},
    {"VBA", Kind::Constant,
     "vbBinaryCompare vbTextCompare vbDatabaseCompare vbUseSystem vbUseSystemDayOfWeek vbSunday "
     "vbMonday vbTuesday vbWednesday vbThursday vbFriday vbSaturday vbFirstJan1 "
     "vbFirstFourDays vbFirstFullWeek vbGeneralDate vbLongDate vbShortDate vbLongTime "
     "vbShortTime vbUpperCase vbLowerCase vbProperCase vbWide vbNarrow vbKatakana vbHiragana "
     "vbUnicode vbFromUnicode vbTrue vbFalse vbUseDefault vbNormal vbReadOnly vbHidden vbSystem "
     "vbVolume vbDirectory vbArchive vbAlias vbHide vbNormalFocus vbMinimizedFocus "
     "vbMaximizedFocus vbNormalNoFocus vbMinimizedNoFocus vbMethod vbGet vbLet vbSet "
     "vbCalGreg vbCalHijri"},
    {"VBA", Kind::Constant,
     "vbKeyLButton vbKeyRButton vbKeyCancel vbKeyMButton vbKeyBack vbKeyTab vbKeyClear "
     "vbKeyReturn vbKeyShift vbKeyControl vbKeyMenu vbKeyPause vbKeyCapital vbKeyEscape "
     "vbKeySpace vbKeyPageUp vbKeyPageDown vbKeyEnd vbKeyHome vbKeyLeft vbKeyUp vbKeyRight "
     "vbKeyDown vbKeySelect vbKeyPrint vbKeyExecute vbKeySnapshot vbKeyInsert vbKeyDelete "
     "vbKeyHelp vbKeyNumlock vbKeyScrollLock vbKeyMultiply vbKeyAdd vbKeySeparator "
     "vbKeySubtract vbKeyDecimal vbKeyDivide"},
    // Constants of VB.
    {"VB", Kind::Constant,
     "vbModal vbModeless vbShiftMask vbCtrlMask vbAltMask vbLeftButton vbRightButton "
     "vbMiddleButton vbTwips vbPoints vbPixels vbCharacters vbInches vbMillimeters "
     "vbCentimeters vbUser vbHimetric vbContainerPosition vbContainerSize vbFormControlMenu "
     "vbFormCode vbAppWindows vbAppTaskManager vbFormMDIForm vbFormOwner vbLeftJustify "
     "vbRightJustify vbCenter vbDefault vbArrow vbCrosshair vbIbeam vbIconPointer vbSizePointer "
     "vbSizeNESW vbSizeNS vbSizeNWSE vbSizeWE vbUpArrow vbHourglass vbNoDrop vbArrowHourglass "
     "vbArrowQuestion vbSizeAll vbCustom vbCFText vbCFBitmap vbCFMetafile vbCFDIB vbCFPalette "
     "vbCFEMetafile vbCFFiles vbCFRTF vbCFLink vbTransparent vbOpaque vbSolid vbDash vbDot "
     "vbDashDot vbDashDotDot vbInvisible vbInsideSolid vbFSSolid vbFSTransparent vbCopyPen "
     "vbSrcCopy vbSrcAnd vbSrcInvert vbSrcPaint vbNormal vbMinimized vbMaximized "
     "vbScrollBars vbButtonFace vbButtonShadow vbButtonText vbWindowBackground vbWindowText "
     "vbWindowFrame vbHighlight vbHighlightText vbGrayText vbMenuBar vbMenuText "
     "vbActiveTitleBar vbActiveTitleBarText vbInactiveTitleBar vbInactiveTitleBarText "
     "vbActiveBorder vbInactiveBorder vbApplicationWorkspace vbDesktop vbInfoBackground "
     "vbInfoText vb3DFace vb3DShadow vb3DHighlight vb3DDKShadow vb3DLight vbManual "
     "vbAutomatic vbBeginDrag vbEndDrag vbCancel vbEnter vbLeave vbOver"},
    {"VB", Kind::Constant,
     "vbAlignNone vbAlignTop vbAlignBottom vbAlignLeft vbAlignRight vbBSNone vbFixedSingle "
     "vbSizable vbFixedDouble vbFixedDialog vbFixedToolWindow vbSizableToolWindow vbBSSolid "
     "vbBSDash vbBSDot vbBSDashDot vbBSDashDotDot vbBSInsideSolid vbUnchecked vbChecked vbGrayed "
     "vbComboDropdown vbComboSimple vbComboDropdownList vbListBoxStandard vbListBoxCheckbox "
     "vbMultiSelectNone vbMultiSelectSimple vbMultiSelectExtended vbSBNone vbHorizontal "
     "vbVertical vbBoth vbStartUpManual vbStartUpOwner vbStartUpScreen vbStartUpWindowsDefault "
     "vbBringToFront vbSendToBack vbCascade vbTileHorizontal vbTileVertical vbArrangeIcons "
     "vbShapeRectangle vbShapeSquare vbShapeOval vbShapeCircle vbShapeRoundedRectangle "
     "vbShapeRoundedSquare vbHorizontalLine vbVerticalLine vbUpwardDiagonal vbDownwardDiagonal "
     "vbCross vbDiagonalCross vbTitleBarText vbInactiveCaptionText vbMsgBox vbMsgBoxText"},
    {"VB", Kind::Constant,
     "vbBlackness vbNotMergePen vbMaskNotPen vbNotCopyPen vbMaskPenNot vbInvert vbXorPen "
     "vbNotMaskPen vbMaskPen vbNotXorPen vbNop vbMergeNotPen vbMergePenNot vbMergePen "
     "vbWhiteness vbDstInvert vbMergeCopy vbMergePaint vbNotSrcCopy vbNotSrcErase vbPatCopy "
     "vbPatInvert vbPatPaint vbSrcErase vbResBitmap vbResIcon vbResCursor vbPicTypeNone "
     "vbPicTypeBitmap vbPicTypeMetafile vbPicTypeIcon vbPicTypeEMetafile "
     "vbPaletteModeHalftone vbPaletteModeUseZOrder vbPaletteModeCustom vbPaletteModeContainer "
     "vbPaletteModeNone vbPaletteModeObject"},
    {"VB", Kind::Constant,
     "vbPopupMenuLeftAlign vbPopupMenuCenterAlign vbPopupMenuRightAlign vbPopupMenuLeftButton "
     "vbPopupMenuRightButton vbOLEDragManual vbOLEDragAutomatic vbOLEDropNone vbOLEDropManual "
     "vbOLEDropAutomatic vbDropEffectNone vbDropEffectCopy vbDropEffectMove vbDropEffectScroll "
     "vbLinkNone vbLinkSource vbLinkAutomatic vbLinkManual vbLinkNotify vbWrongFormat "
     "vbDDESourceClosed vbTooManyLinks vbDataTransferFailed vbHitResultOutside "
     "vbHitResultTransparent vbHitResultClose vbHitResultHit vbNoExtender vbExtender "
     "vbSModeStandalone vbSModeAutomation vbLogEventTypeError vbLogEventTypeWarning "
     "vbLogEventTypeInformation vbLogAuto vbLogOff vbLogToFile vbLogToNT vbLogOverwrite "
     "vbLogThreadID vbCtrlIns vbShiftIns vbDel vbShiftDel vbAltBksp"},
    {"VB", Kind::Constant,
     "vbMoveFirst vbBOF vbMoveLast vbEOF vbAddNew vbDataErrContinue vbDataErrDisplay "
     "vbDataActionCancel vbDataActionMoveFirst vbDataActionMovePrevious vbDataActionMoveNext "
     "vbDataActionMoveLast vbDataActionAddNew vbDataActionUpdate vbDataActionDelete "
     "vbDataActionFind vbDataActionBookmark vbDataActionClose vbDataActionUnload "
     "vbUseDefaultCursor vbUseODBC vbUseServerSide vbAsyncTypePicture vbAsyncTypeFile "
     "vbAsyncTypeByteArray vbAsyncReadSynchronousDownload vbAsyncReadOfflineOperation "
     "vbAsyncReadForceUpdate vbAsyncReadResynchronize vbAsyncReadGetFromCacheIfNetFail "
     "vbAsyncStatusCodeError vbAsyncStatusCodeFindingResource vbAsyncStatusCodeConnecting "
     "vbAsyncStatusCodeRedirecting vbAsyncStatusCodeBeginDownloadData "
     "vbAsyncStatusCodeDownloadingData vbAsyncStatusCodeEndDownloadData "
     "vbAsyncStatusCodeUsingCachedCopy vbAsyncStatusCodeSendingRequest "
     "vbAsyncStatusCodeMIMETypeAvailable vbAsyncStatusCodeCacheFileNameAvailable "
     "vbAsyncStatusCodeBeginSyncOperation vbAsyncStatusCodeEndSyncOperation"},
    {"VB", Kind::Constant,
     "vbOLELinked vbOLEEmbedded vbOLENone vbOLEEither vbOLEAutomatic vbOLEFrozen vbOLEManual "
     "vbOLEActivateManual vbOLEActivateGetFocus vbOLEActivateDoubleclick vbOLEActivateAuto "
     "vbOLESizeClip vbOLESizeStretch vbOLESizeAutoSize vbOLESizeZoom vbOLEDisplayContent "
     "vbOLEDisplayIcon vbOLEPrimary vbOLEShow vbOLEOpen vbOLEHide vbOLEUIActivate "
     "vbOLEInPlaceActivate vbOLEDiscardUndoState vbOLEChanged vbOLESaved vbOLEClosed "
     "vbOLERenamed vbOLEMiscFlagMemStorage vbOLEMiscFlagDisableInPlace"},
    {"VB", Kind::Constant,
     "vbPRCMMonochrome vbPRCMColor vbPRDPSimplex vbPRDPHorizontal vbPRDPVertical "
     "vbPRORPortrait vbPRORLandscape vbPRPQDraft vbPRPQLow vbPRPQMedium vbPRPQHigh vbPRBNUpper "
     "vbPRBNLower vbPRBNMiddle vbPRBNManual vbPRBNEnvelope vbPRBNEnvManual vbPRBNAuto "
     "vbPRBNTractor vbPRBNSmallFmt vbPRBNLargeFmt vbPRBNLargeCapacity vbPRBNCassette "
     "vbPRPSLetter vbPRPSLetterSmall vbPRPSTabloid vbPRPSLedger vbPRPSLegal vbPRPSStatement "
     "vbPRPSExecutive vbPRPSA3 vbPRPSA4 vbPRPSA4Small vbPRPSA5 vbPRPSB4 vbPRPSB5 vbPRPSFolio "
     "vbPRPSQuarto vbPRPS10x14 vbPRPS11x17 vbPRPSNote vbPRPSEnv9 vbPRPSEnv10 vbPRPSEnv11 "
     "vbPRPSEnv12 vbPRPSEnv14 vbPRPSCSheet vbPRPSDSheet vbPRPSESheet vbPRPSEnvDL vbPRPSEnvC3 "
     "vbPRPSEnvC4 vbPRPSEnvC5 vbPRPSEnvC6 vbPRPSEnvC65 vbPRPSEnvB4 vbPRPSEnvB5 vbPRPSEnvB6 "
     "vbPRPSEnvItaly vbPRPSEnvMonarch vbPRPSEnvPersonal vbPRPSFanfoldUS "
     "vbPRPSFanfoldStdGerman vbPRPSFanfoldLglGerman vbPRPSUser"},
    {"VBA", Kind::Constant,
     "vbIMEModeNoControl vbIMEModeOn vbIMEModeOff vbIMEModeDisable vbIMEModeHiragana "
     "vbIMEModeKatakana vbIMEModeKatakanaHalf vbIMEModeAlphaFull vbIMEModeAlpha "
     "vbIMEModeHangulFull vbIMEModeHangul vbIMENoOp vbIMEOn vbIMEOff vbIMEDisable vbIMEHiragana "
     "vbIMEKatakanaDbl vbIMEKatakanaSng vbIMEAlphaDbl vbIMEAlphaSng"},
};

// Every name of the groups, and the key constants named by their letter, digit or number.
const std::vector<Name>& All() {
  // Built once, by the first call, through a static initialised by a lambda; C++ runs that
  // initialisation once even when threads race, and later calls return the same vector, so
  // pointers that Find hands out stay valid.
  static const std::vector<Name> all = [] {
    // Owns the text of the generated names, since a Name only views its spelling. A deque keeps
    // existing elements in place as it grows, where a vector could move them and leave earlier
    // views dangling, and being static it lives as long as the list that views it.
    static std::deque<std::string> made;
    std::vector<Name> names;
    for (const Group& group : kGroups) {
      const std::string_view text = group.names;
      // Splits on spaces: for "Abs Atn", at 0 finds the blank at 3 and takes "Abs", moves to 4,
      // finds none so end becomes the size 7 and takes "Atn", and at becomes 8, which ends the
      // loop.
      for (size_t at = 0; at < text.size();) {
        // find returns npos past the last word; min clamps that to the size so the last word is
        // taken like the others.
        const size_t end = std::min(text.find(' ', at), text.size());
        // A doubled space yields end equal to at and adds nothing.
        if (end > at) names.push_back(Name{text.substr(at, end - at), group.library, group.kind});
        at = end + 1;
      }
    }
    // Stores the spelling first and then views the stored copy; library defaults to "VBA" and
    // every generated name is a constant.
    auto add = [&](std::string name, const char* library = "VBA") {
      made.push_back(std::move(name));
      names.push_back(Name{made.back(), library, Kind::Constant});
    };
    // Letter keys vbKeyA to vbKeyZ, 26 names, in the VBA library.
    for (char c = 'A'; c <= 'Z'; ++c) add(std::string("vbKey") + c);
    // Each digit gives two names, vbKey0 and vbKeyNumpad0 and so on, 20 in all.
    for (char c = '0'; c <= '9'; ++c) {
      add(std::string("vbKey") + c);
      add(std::string("vbKeyNumpad") + c);
    }
    // vbKeyF1 to vbKeyF16, also VBA.
    for (int f = 1; f <= 16; ++f) add("vbKeyF" + std::to_string(f));
    // The menus' shortcut keys: Ctrl with a letter, and the function keys alone, with Ctrl, with
    // Shift and with both.
    for (char c = 'A'; c <= 'Z'; ++c) add(std::string("vbCtrl") + c, "VB");
    // Twelve function keys times four prefixes give 48 VB names, from vbF1, vbCtrlF1, vbShiftF1
    // and vbShiftCtrlF1 up to the same four for F12.
    for (int f = 1; f <= 12; ++f) {
      for (const char* with : {"vb", "vbCtrl", "vbShift", "vbShiftCtrl"})
        add(with + std::string("F") + std::to_string(f), "VB");
    }
    // The list holds the table's names in table order followed by the generated ones, so a
    // generated spelling is found only when no group lists it.
    return names;
  }();
  return all;
}

}  // namespace

// Scans the whole list linearly on every call and returns a pointer into the static list, which
// never moves or changes after it is built.
const Name* Find(std::string_view name) {
  // Only one trailing character is dropped, and only when it cannot be part of a name, so
  // "Format$" is looked up as "Format" while "Format" is kept whole; the empty check keeps back
  // from reading an empty view.
  if (!name.empty() && !vb::code::IsNameChar(name.back())) name.remove_suffix(1);
  for (const Name& each : All())
    if (vb::code::IsKeyword(name, each.name)) return &each;
  // Neither library's list held an accepted match.
  return nullptr;
}

// Fixed text for each Kind, worded so that a caller can put it after a name in a message.
std::string_view Described(Kind kind) {
  switch (kind) {
    case Kind::Function:
      return "a function";
    case Kind::Statement:
      return "a statement";
    case Kind::Object:
      return "an object";
    case Kind::Constant:
      return "a constant";
    case Kind::Library:
      // The two library names read as "the name" rather than by a kind.
      return "the name";
  }
  // Reached only for a value outside the five enumerators, such as one cast from an integer, and
  // yields an empty view.
  return {};
}

}  // namespace brevanto::vblibrary
