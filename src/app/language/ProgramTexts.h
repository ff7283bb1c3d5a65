#pragma once
// The program's own text table: every interface text that a language file can
// replace, one row each, with its section, its key and its English text. The
// code reads its texts through the rows (Translate(TText) and the others in
// LocalizationFunctions.h), and the build writes "Language/English.mrln" from
// this table, so the shipped English file lists every key a translator needs.
// A new text is a new TText and a new row here, and a new line in each
// shipped translation.
#include <span>

enum class TText : int {
    // [Buttons]
    ButtonOK,
    ButtonCancel,
    // [Passwords]
    PasswordProtectedText,
    EnterPassword,
    // [Messages]
    FileNotFound,
    CannotOpenHelpFile,
    CannotMonitorMouse,
    EndDateBeforeStartDate,
    DatabaseNotFound,
    CannotSaveEntryBlocked,
    CannotDeleteEntryBlocked,
    DatabaseInUseOnlyOneUser,
    CannotPackInUse,
    CannotPack,
    DatabaseInUse,
    RecordDeleted,
    RecordNotFound,
    PasswordIncorrect,
    PasswordEmpty,
    HotKeyTaken,
    EntryRowsSkipped,
    DatabaseReadOnly,
    // [Text Editor Toolbars]
    InsertTable,
    Table,
    Colors,
    StandardColors,
    // [Text Editor Ruler]
    RulerResizeTableColumn,
    RulerFirstIndent,
    RulerLeftIndent,
    RulerHangingIndent,
    RulerRightIndent,
    RulerDecreaseLevel,
    RulerIncreaseLevel,
    RulerLeftMargin,
    RulerRightMargin,
    RulerCenterAlignedTab,
    RulerDecimalAlignedTab,
    RulerLeftAlignedTab,
    RulerRightAlignedTab,
    RulerWordBarAlignedTab,
    // The main window: [Toolbars] commands and sub-menus
    MenuFile,
    MenuView,
    MenuRecords,
    MenuLanguage,
    NavigationPanel,
    PanelAtTheLeft,
    PanelAtTheRight,
    ShowCompleted,
    ExitProgram,
    GoToToday,
    SidePanelCaption,
    TodayLabel,
    // [Text Editor Toolbars]
    DateAndTimeTitle,
    TimeLabel,
    // The backup and restore dialogs
    BackupTitle,
    RestoreTitle,
    BackupFileDestination,
    BackupText,
    RestoreText,
    RestoreFromFile,
    OperationCompleted,
    BackupPathNotFound,
    CannotCreateBackupCopy,
    NotABackupFile,
    RestoreFailed,
    // The tray commands
    MinimizeToTray,
    OpenProgram,
    // Interface styles and the ribbon
    StandardStyle,
    RibbonStyle,
    MixedStyle,
    FloatingPanel,
    MinimizedRibbon,
    QATVisible,
    AboveTheRibbon,
    BelowTheRibbon,
    ShowQATBelow,
    ShowQATAbove,
    RibbonGeneral,
    MenuGo,
    MenuTools,
    MenuHelp,
    RibbonStyleGroup,
    QuickAccessToolbar,
    RibbonAdditional,
    Options,
    RibbonInformation,
    RibbonSpelling,
    // The spelling, spelling-options and auto-correct dialogs
    SpellNotInDictionary,
    SpellRepeatedWord,
    SpellChangeTo,
    SpellSuggestions,
    SpellIgnore,
    SpellChange,
    SpellChangeAll,
    SpellNoSuggestions,
    SpellingOptionsCaption,
    SpellIgnoreUpperCase,
    SpellIgnoreMixedCase,
    SpellIgnoreNumbers,
    SpellIgnoreRepeated,
    SpellIgnoreEmails,
    SpellIgnoreUrls,
    SpellEditCustomDictionary,
    SpellEditDictionaryText,
    SpellInternationalDictionaries,
    SpellInternationalDictionariesText,
    SpellCustomDictionary,
    SpellAutoCorrect,
    AutoCorrectOptionsCaption,
    SpellCapitalize,
    SpellCorrectInitialCaps,
    SpellCapitalizeSentences,
    SpellCorrectCapsLock,
    SpellDisableCapsLock,
    SpellExceptions,
    SpellReplaceAsYouType,
    SpellWith,
    SpellUseSuggestions,
    SpellAbbreviations,
    SpellTwoInitialCaps,
    SpellDeleteAll,
    SpellCheckComplete,
    SpellNoDictionaries,
    SpellUseUnknownWord,
    SpellContinueRemainder,
    SpellRedefineAutoCorrect,
    SpellIgnoreAll,
    SpellReplace,
    ButtonAdd,
    ButtonClose,
    SpellEdit,
    SpellDelete,
    SpellActive,
    // The main window's commands, grid columns and new-item row
    CmdFind,
    CmdImport,
    CmdExport,
    CmdPrint,
    CmdColorScheme,
    CmdGoToDate,
    CmdNew,
    CmdMarkCompleted,
    CmdContents,
    CmdTipOfTheDay,
    CmdCheckUpdates,
    CmdUpdates,
    CmdHomepage,
    CmdAbout,
    GridTitle,
    CmdCut,
    CmdCopy,
    CmdPaste,
    CmdAutoSpell,
    CmdAddDictionary,
    GridStart,
    GridEnd,
    GridNewItemRow,

    Count
};

struct TProgramText
{
    TText id;
    const char* section; // ASCII
    const char* key;     // ASCII
    const char* english; // UTF-8; "\r\n" for a line break
};

// Every row, in TText order.
std::span<const TProgramText> ProgramTexts();
const TProgramText& ProgramText(TText id);
