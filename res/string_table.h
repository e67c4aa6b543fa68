#pragma once
// The program's own texts (UTF-8), as the windows, menus and message boxes show
// them. The number after a string is its fixed string id, so a text can be
// found by its id.

inline constexpr const char* kStrAppTitle = "Zelmora";                  // 57344, 2
inline constexpr const char* kStrDocBaseName = "Zelmor";                // template string
inline constexpr const char* kStrDocTypeName = "ZELMOR ﾄﾞｷｭﾒﾝﾄ";         // template string
inline constexpr const char* kStrIdlePrompt = "がんばろう!KOBE";

inline constexpr const char* kStrOpenTitle = "開く";                    // 61440
inline constexpr const char* kStrSaveAsTitle = "名前を付けて保存";      // 61441
inline constexpr const char* kStrAllFilesFilter = "すべてのﾌｧｲﾙ (*.*)"; // 61442

// The document commands' file messages, chosen from a file error's cause.
// %1 is the path.
inline constexpr const char* kStrInvalidFileName = "無効なファイル名です。";                  // 61696
inline constexpr const char* kStrFailedToOpenDoc = "ドキュメントのオープンに失敗しました。";  // 61697
inline constexpr const char* kStrFailedToSaveDoc = "ドキュメントの保存に失敗しました。";      // 61698
inline constexpr const char* kStrFailedToCreateDoc = "空のドキュメント生成に失敗しました。";  // 61700
inline constexpr const char* kStrFailedToStartPrint = "印刷処理を開始できませんでした。";     // 61702
inline constexpr const char* kStrFailedToLaunchHelp = "ヘルプの起動に失敗しました。";         // 61703
inline constexpr const char* kStrInternalFailure = "アプリケーション内部エラー。";            // 61704
inline constexpr const char* kStrCommandFailure = "コマンドは失敗しました。";                 // 61705
inline constexpr const char* kStrFailedInvalidFormat = "予期しないファイル フォーマットです。";  // 61728
inline constexpr const char* kStrFailedInvalidPath =
    "%1\nこのファイルは見つかりません。\nパスとファイル名が正しいことを確認してから設定してください。";  // 61729
inline constexpr const char* kStrFailedDiskFull = "デスティネーション ディスクはいっぱいです。";  // 61730
inline constexpr const char* kStrFailedAccessRead = "他のマシンがオープンしたため、%1 から読み込むことができません。";  // 61731
inline constexpr const char* kStrFailedAccessWrite =
    "他のマシンがオープンしたか又は書き込み禁止のため、%1 へ書き込むことができません。";  // 61732
inline constexpr const char* kStrFailedIoErrorRead = "%1 から読み込み中に予期しないエラーが発生しました。";  // 61733
inline constexpr const char* kStrFailedIoErrorWrite = "%1 へ書き込み中に予期しないエラーが発生しました。";  // 61734

// The pane's Open dialog: description and pattern, the first one selected.
struct STextFilter {
    const char* pszDescription;
    const char* pszPattern;
};
inline constexpr STextFilter kTextOpenFilters[] = {
    {"ﾃｷｽﾄﾌｧｲﾙ(*.TXT)", "*.TXT"},
    {"ﾃｷｽﾄﾌｧｲﾙ(*.DOC)", "*.DOC"},
    {"HTML文書(*.HTM)", "*.HTM"},
    {"すべてのﾌｧｲﾙ(*.*)", "*.*"},
};

// The about box.
inline constexpr const char* kStrAboutCaption = "ZELMORA のバージョン情報";
// The about box's version line is "Zelmora ver." and the project version.
inline constexpr const char* kStrAboutVersionPrefix = "Zelmora ver.";
inline constexpr const char* kStrAboutCopyright = "Copyright (C) 2026 Zelmora の開発者";
inline constexpr const char* kStrAboutLicence = "ライセンス: MIT License";
inline constexpr const char* kStrAboutDemoCredit =
    "デモ辞書: EDICT (CC BY-SA 3.0)\n"
    "This software uses the EDICT dictionary file. This file is the property of the Electronic "
    "Dictionary Research and Development Group, and is used in conformance with the Group's licence.";

// The find bar's word on its last step.
inline constexpr const char* kStrFindNotFound = "見つかりません";
inline constexpr const char* kStrFindWrappedToTop = "末尾まで検索しました。先頭から続けます";
inline constexpr const char* kStrFindWrappedToEnd = "先頭まで検索しました。末尾から続けます";
inline constexpr const char* kStrFindNoCp932 = "CP932 にない文字は検索できません";
